#pragma once

#include <QWidget>

class Session;

// Onboarding until the designed screen replaces it: picks a programme and year and finishes.
class OnboardingPlaceholder : public QWidget
{
    Q_OBJECT

public:
    explicit OnboardingPlaceholder(Session &session, QWidget *parent = nullptr);
};

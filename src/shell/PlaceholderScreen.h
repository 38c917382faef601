#pragma once

#include <QWidget>

#include <functional>

// Stands in for a feature screen that is not built yet, so every destination and route already
// leads somewhere. A pushed placeholder has a way back.
class PlaceholderScreen : public QWidget
{
    Q_OBJECT

public:
    PlaceholderScreen(const QString &title, const QString &detail, std::function<void()> back = {},
                      QWidget *parent = nullptr);
};

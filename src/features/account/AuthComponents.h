#pragma once

#include "design/SurfaceWidget.h"

#include <QAbstractButton>
#include <QLayout>
#include <QList>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class HoverState;
class QLabel;
class QVBoxLayout;
class PillToggle;

// The pieces the sign-in side is built from: sign-in, onboarding, the Moodle link and the profile
// form. The sheet header, error line and links they share with other areas live in design/sheet.

// The brand mark (a letter in a circle) beside the product name and the institution line.
class AuthBrandLockup : public QWidget
{
    Q_OBJECT

public:
    explicit AuthBrandLockup(qreal markSize, QWidget *parent = nullptr);
    qreal markSize() const { return m_markSize; }

private:
    qreal m_markSize;
};

// A column of the sign-in side and the widget it lays out.
struct AuthColumn
{
    QWidget *widget;
    QVBoxLayout *column;
};

// One step's page of sign-in or onboarding: a column without margins or spacing of its own, so
// each step states its own gaps.
AuthColumn authStepPage();
// The card the steps stand on: `width` wide, rounded, with its shadow and its inner margins.
AuthColumn authStepCard(int width);

// A tinted information box with a symbol.
class AuthNotice : public SurfaceWidget
{
    Q_OBJECT

public:
    AuthNotice(const QString &symbol, const QString &text, QWidget *parent = nullptr);
};

// A group of choice chips of which one is selected, in wrapping rows.
class AuthPillChoices : public QWidget
{
    Q_OBJECT

public:
    AuthPillChoices(const QStringList &options, const QString &selection, QWidget *parent = nullptr);
    QString selection() const { return m_selection; }
    void setSelection(const QString &selection);
    QList<PillToggle *> chips() const { return m_chips; }

Q_SIGNALS:
    void selectionChanged(const QString &selection);

private:
    QStringList m_options;
    QString m_selection;
    QList<PillToggle *> m_chips;
};

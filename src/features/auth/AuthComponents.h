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
// form, and a few sheets elsewhere that want the same header, error line and links.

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

// An error line with an icon. The text is shown as plain text.
class AuthErrorText : public QWidget
{
    Q_OBJECT

public:
    explicit AuthErrorText(const QString &text = {}, QWidget *parent = nullptr);
    QString text() const;
    void setText(const QString &text);

private:
    QLabel *m_label;
};

// A tinted information box with a symbol.
class AuthNotice : public SurfaceWidget
{
    Q_OBJECT

public:
    AuthNotice(const QString &symbol, const QString &text, QWidget *parent = nullptr);
};

// The title, optional subtitle and close button at the top of a sheet. Esc anywhere in the
// sheet's window closes it, like the button.
class AuthSheetHeader : public QWidget
{
    Q_OBJECT

public:
    AuthSheetHeader(const QString &title, const std::optional<QString> &subtitle, std::function<void()> onClose,
                    QWidget *parent = nullptr);
    QAbstractButton *closeButton() const { return m_close; }

private:
    QAbstractButton *m_close;
};

// Rows of children at their ideal sizes, left to right, wrapping when the next child would not
// fit. A row that fits exactly does not break; a child wider than the space gets a row of its own.
class AuthWrapLayout : public QLayout
{
    Q_OBJECT

public:
    explicit AuthWrapLayout(int spacing, QWidget *parent = nullptr);
    ~AuthWrapLayout() override;

    // The size the children ask for in `width` (unbounded when absent).
    static QSize measure(const QList<QSize> &sizes, int spacing, std::optional<int> width);
    // Where each child goes in `rect`.
    static QList<QRect> place(const QList<QSize> &sizes, int spacing, const QRect &rect);

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    QList<QSize> itemSizes() const;

    QList<QLayoutItem *> m_items;
    int m_gap;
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

// The fixed web pages the client opens. The service pages live on the service host, the
// Moodle page on the school's Moodle host; both come from the settings of the build.
namespace AuthLinks {

const QUrl &plan();
const QUrl &terms();
const QUrl &privacy();
const QUrl &privacyMoodle();
const QUrl &moodlePolicy();

// A page on `authority` ("host" or "host:port"): https, except plain http for a loopback host,
// which is how a local study service is reached.
QUrl page(const QString &authority, const QString &path, const QString &fragment = {});

} // namespace AuthLinks

// A text link that opens its address in the default browser; nothing else changes.
class AuthLinkButton : public QAbstractButton
{
    Q_OBJECT

public:
    using Opener = std::function<void(const QUrl &)>;

    AuthLinkButton(const QString &title, const QUrl &url, qreal size, QWidget *parent = nullptr);
    QUrl url() const { return m_url; }
    bool isHovering() const;
    QColor textColor() const;

    // Tests put their own opener in place of the system's; an empty one restores it.
    static void setOpener(Opener opener);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont linkFont() const;

    QUrl m_url;
    qreal m_size;
    HoverState *m_hover;
};

#include "shell/PlaceholderScreen.h"

#include "design/EmptyState.h"
#include "design/PillButton.h"
#include "design/ScreenHeader.h"

#include <QVBoxLayout>

PlaceholderScreen::PlaceholderScreen(const QString &title, const QString &detail, std::function<void()> back,
                                     QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(36, 28, 36, 28);
    layout->setSpacing(18);
    QWidget *trailing = nullptr;
    // An empty std::function means the header gets no trailing control.
    if (back) {
        auto *backButton = new PillButton(QStringLiteral("返回"), QStringLiteral("chevron.left"),
                                          PillButton::Style::Ghost, PillButton::Size::Compact);
        connect(backButton, &QAbstractButton::clicked, this, [back] { back(); });
        trailing = backButton;
    }
    layout->addWidget(new ScreenHeader(title, std::nullopt, std::nullopt, trailing));
    layout->addWidget(new EmptyState(title, detail), 1);
}

#pragma once

#include <QTextBrowser>

#include <functional>

class QTextDocument;

// Rendered lesson prose that the student can select with the mouse but not change. It grows to
// the full height of its text at the width it is given (the page around it scrolls, never the
// text itself) and reports every change of the selection as plain text: the paragraphs of a
// selection joined by "\n", or "" for a bare caret. Links open in the browser, and only when
// they are http(s). Its type is the rendered document's: the text does not zoom under Ctrl and the
// wheel (the wheel goes to the page), and a new font on the widget leaves the text as it was.
class SelectableText : public QTextBrowser
{
    Q_OBJECT

public:
    using SelectionHandler = std::function<void(const QString &selected)>;

    explicit SelectableText(const QTextDocument &rendered, SelectionHandler onSelectionChange = {},
                            QWidget *parent = nullptr);

    // Shows `rendered` unless it equals what is on show (same text, same formats): an equal
    // re-render keeps the student's selection.
    void setRendered(const QTextDocument &rendered);
    void setSelectionHandler(SelectionHandler handler) { m_onSelectionChange = std::move(handler); }
    // The selected plain text, or "" for a bare caret.
    QString selectedPlainText() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    // Draws the selection as a tint behind the text only: Qt's own drawing would repaint the
    // selected text in one highlight colour, links and strong runs included.
    void paintEvent(QPaintEvent *event) override;

private:
    void fitHeight();
    void reportSelection();
    static bool isOpenable(const QUrl &url);

    SelectionHandler m_onSelectionChange;
    QString m_shownHtml;
};

#pragma once

#include <QSyntaxHighlighter>

#include <memory>

class DMSpelling;

// Underlines misspelt words as they are typed, with the platform's spelling underline in the
// error colour. Only words in Latin script are checked: Chinese, digits and whatever else the
// text holds pass. Only the paragraphs that change are checked again, never the whole text per key.
class DMSpellHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT

public:
    DMSpellHighlighter(QTextDocument *document, std::shared_ptr<DMSpelling> spelling);
    ~DMSpellHighlighter() override;

    void setSpelling(std::shared_ptr<DMSpelling> spelling);

protected:
    void highlightBlock(const QString &text) override;

private:
    std::shared_ptr<DMSpelling> m_spelling;
    QMetaObject::Connection m_loaded;
};

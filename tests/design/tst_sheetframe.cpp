/*
 * Tests SheetFrame, a window-modal dialog. The slots cover dismissal gated by the rule given to
 * setDismissible, size hints from setSizes or from held content, where a SheetHeader sits whether
 * the frame or SheetHeader::atTop makes it, and the background the frame paints. Slots that send
 * input or read geometry show a parent window and wait for it to be exposed first.
 */
#include "common/TestMain.h"
#include "design/Organic.h"
#include "design/sheet/SheetFrame.h"
#include "design/sheet/SheetHeader.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Esc, CloseButton and CloseEvent are user gestures; Reject and Accept are calls the sheet itself
// makes.
enum class Dismissal { Esc, CloseButton, CloseEvent, Reject, Accept };

// The header is used only for its close button.
void dismiss(SheetFrame &frame, SheetHeader *header, Dismissal how)
{
    switch (how) {
    case Dismissal::Esc:
        QTest::keyClick(&frame, Qt::Key_Escape);
        break;
    case Dismissal::CloseButton:
        QTest::mouseClick(header->closeButton(), Qt::LeftButton);
        break;
    case Dismissal::CloseEvent:
        // close() sends the frame a close event, the same path as closing the window.
        frame.close();
        break;
    case Dismissal::Reject:
        frame.reject();
        break;
    case Dismissal::Accept:
        frame.accept();
        break;
    }
}

// Content with sizes of its own, as a registered sheet's content has.
class SizedContent : public QWidget
{
public:
    // The ideal size here matches the one the other rows give to setSizes, so both routes expect
    // 420×360.
    QSize sizeHint() const override { return {420, 360}; }
};

} // namespace

class TestSheetFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dismissal_data()
    {
        QTest::addColumn<Dismissal>("how");
        // working is the rule's first answer; goesWhileWorking says whether that first attempt
        // closes the sheet.
        QTest::addColumn<bool>("working");
        QTest::addColumn<bool>("goesWhileWorking");
        QTest::newRow("Esc") << Dismissal::Esc << false << true;
        QTest::newRow("close button") << Dismissal::CloseButton << false << true;
        QTest::newRow("window close") << Dismissal::CloseEvent << false << true;
        QTest::newRow("Esc while working") << Dismissal::Esc << true << false;
        QTest::newRow("close button while working") << Dismissal::CloseButton << true << false;
        QTest::newRow("window close while working") << Dismissal::CloseEvent << true << false;
        QTest::newRow("reject while working") << Dismissal::Reject << true << false;
        // The sheet closing itself at the end of its work is not a dismissal.
        QTest::newRow("accept while working") << Dismissal::Accept << true << true;
    }
    // While the rule says no, the sheet stays and says nothing finished; once it says yes, the
    // same gesture closes it.
    void dismissal()
    {
        QFETCH(Dismissal, how);
        QFETCH(bool, working);
        QFETCH(bool, goesWhileWorking);
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The frame is parented to the window, which destroys it at the end of the slot.
        auto *frame = new SheetFrame(QStringLiteral("上传"), &window);
        QCOMPARE(frame->windowModality(), Qt::WindowModal);
        QCOMPARE(frame->windowTitle(), QStringLiteral("上传"));
        auto *column = new QVBoxLayout(frame);
        SheetHeader *header = frame->makeHeader(QStringLiteral("上传"), QStringLiteral("说明"));
        column->addWidget(header);
        // The rule captures working by reference, so setting working to false later changes the
        // answer without calling setDismissible again.
        frame->setDismissible([&working] { return !working; });
        QSignalSpy finished(frame, &QDialog::finished);
        frame->open();
        QVERIFY(QTest::qWaitForWindowExposed(frame));

        dismiss(*frame, header, how);
        QCOMPARE(frame->isVisible(), !goesWhileWorking);
        // A refused dismissal must not emit finished at all.
        QCOMPARE(finished.size(), goesWhileWorking ? 1 : 0);
        if (goesWhileWorking)
            return;

        // Same gesture again with the rule now allowing it; rows that already closed returned
        // above.
        working = false;
        dismiss(*frame, header, how);
        QVERIFY(!frame->isVisible());
        QCOMPARE(finished.size(), 1);
        // A dismissal that goes through finishes with the Rejected result.
        QCOMPARE(finished.front().front().toInt(), int(QDialog::Rejected));
    }

    void sizes_data()
    {
        QTest::addColumn<bool>("held");
        // An invalid QSize (the default) means the slot leaves the frame at the size it opened
        // with.
        QTest::addColumn<QSize>("resizedTo");
        QTest::addColumn<QSize>("shown");
        // Set by the sheet: it opens at the ideal size and goes no smaller than the minimum.
        QTest::newRow("ideal") << false << QSize() << QSize(420, 360);
        // A request of 100×100 is raised to the 300×200 minimum.
        QTest::newRow("below the minimum") << false << QSize(100, 100) << QSize(300, 200);
        QTest::newRow("above the ideal") << false << QSize(500, 400) << QSize(500, 400);
        // Given by the content the frame holds.
        QTest::newRow("held content") << true << QSize() << QSize(420, 360);
        QTest::newRow("held content, below its minimum") << true << QSize(100, 100) << QSize(300, 200);
    }
    void sizes()
    {
        QFETCH(bool, held);
        QFETCH(QSize, resizedTo);
        QFETCH(QSize, shown);
        QWidget window;
        window.resize(800, 600);
        window.show();
        SheetFrame frame(QStringLiteral("资料"), &window);
        if (held) {
            auto *content = new SizedContent;
            content->setMinimumSize(300, 200);
            frame.hold(content);
        } else {
            frame.setSizes({300, 200}, {420, 360});
        }
        frame.open();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QCOMPARE(frame.sizeHint(), QSize(420, 360));
        // minimumSizeHint is widened by minimumSize, so a minimum set by either route counts.
        QCOMPARE(frame.minimumSizeHint().expandedTo(frame.minimumSize()), QSize(300, 200));
        if (resizedTo.isValid())
            frame.resize(resizedTo);
        QCOMPARE(frame.size(), shown);
    }

    // A header at the top of a sheet held edge to edge, whether the frame or the sheet makes it:
    // the title 28 below the top and 32 from the leading edge, the close button 28 from the
    // trailing edge, and the room the sheet asks for between the header and what follows.
    void headerAtTop_data()
    {
        QTest::addColumn<bool>("byFrame");
        QTest::addColumn<int>("bottom");
        // bottom is the room asked for below the header; the frame's own header uses 18.
        QTest::newRow("the frame's") << true << 18;
        QTest::newRow("a sheet's") << false << 18;
        QTest::newRow("a sheet's, closer to what follows") << false << 14;
    }
    void headerAtTop()
    {
        QFETCH(bool, byFrame);
        QFETCH(int, bottom);
        const QString title = QStringLiteral("通知");
        const QString subtitle = QStringLiteral("新课件同步完成后，由你决定是否以及如何创建课程。");
        SheetFrame frame(title);
        QWidget sheet;
        sheet.resize(560, 400);
        auto *column = new QVBoxLayout(&sheet);
        // Zero margins and spacing mean every measured offset comes from the header itself.
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        SheetHeader *header = byFrame ? frame.makeHeader(title, subtitle)
                                      : SheetHeader::atTop(
                                            title, subtitle, [] {}, bottom);
        column->addWidget(header);
        auto *below = new QWidget;
        // A fixed-height widget below the header; its y shows where the header's room ends.
        below->setFixedHeight(40);
        column->addWidget(below);
        column->addStretch(1);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));

        QLabel *titleLabel = nullptr;
        QLabel *subtitleLabel = nullptr;
        // The labels are found by their text, since the header does not hand them out.
        for (QLabel *label : header->findChildren<QLabel *>()) {
            if (label->text() == title)
                titleLabel = label;
            else if (label->text() == subtitle)
                subtitleLabel = label;
        }
        QVERIFY(titleLabel && subtitleLabel);
        QAbstractButton *close = header->closeButton();
        QCOMPARE(titleLabel->mapTo(&sheet, QPoint()), QPoint(32, 28));
        // Maps the close button's top-right corner, so its trailing edge lands 28 from the sheet's
        // edge.
        QCOMPARE(close->mapTo(&sheet, QPoint(close->width(), 0)), QPoint(sheet.width() - 28, 28));
        // The header's content ends at whichever is lower: the subtitle's bottom or the close
        // button's bottom.
        const int contentBottom = std::max(subtitleLabel->mapTo(&sheet, QPoint(0, subtitleLabel->height())).y(),
                                           close->mapTo(&sheet, QPoint(0, close->height())).y());
        QCOMPARE(below->y(), contentBottom + bottom);
    }

    void ground_data()
    {
        QTest::addColumn<std::optional<QColor>>("set");
        QTest::addColumn<QColor>("shown");
        // An empty optional means setBackground is never called, so the design's own background
        // shows.
        QTest::newRow("the design's") << std::optional<QColor>() << Organic::bg;
        QTest::newRow("a viewer's black") << std::optional<QColor>(QColor(Qt::black)) << QColor(Qt::black);
    }
    void ground()
    {
        QFETCH(std::optional<QColor>, set);
        QFETCH(QColor, shown);
        SheetFrame frame(QStringLiteral("图片"));
        if (set)
            frame.setBackground(*set);
        frame.resize(40, 40);
        // Samples the centre pixel of a grab, away from any edge.
        QCOMPARE(frame.grab().toImage().pixelColor(20, 20), shown);
    }
};

ORVANE_TEST_MAIN(TestSheetFrame)
#include "tst_sheetframe.moc"

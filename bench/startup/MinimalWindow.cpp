// The yardstick for the start-up measurement: the least a Qt Widgets window with Chinese text
// costs on this machine, started the same way as the app.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    auto *label = new QLabel(QStringLiteral("学习，在同一个上下文里发生"));
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    window.resize(1440, 900);
    window.show();
    return QApplication::exec();
}

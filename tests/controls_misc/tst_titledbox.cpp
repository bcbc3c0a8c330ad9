// Message boxes that keep room for their titles: a short text in a box with a longer title
// gives a box wide enough for the whole title; the buttons answer as the QMessageBox
// statics' do.
#include "controls/titledbox.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>

namespace {

// Runs look on the first message box that opens, then presses its button.
void whenShown(QMessageBox::StandardButton press, std::function<void(QMessageBox *)> look)
{
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, timer, [=] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        timer->stop();
        look(box);
        if (QAbstractButton *b = box->button(press))
            b->click();
        else
            box->reject();
        timer->deleteLater();
    });
    timer->start(10);
}

} // namespace

class TstTitledBox : public QObject
{
    Q_OBJECT
private slots:
    void titleHasRoom_data();
    void titleHasRoom();
    void answers();
};

void TstTitledBox::titleHasRoom_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::newRow("link time-out") << "通信"
                                   << "通信超时!";
    QTest::newRow("recall done") << "TQ40-2 HDPI "
                                 << "调用完成!";
    QTest::newRow("long text") << "通道复制"
                               << "当前网口连接，设置网络后会导致连接断开！";
}

void TstTitledBox::titleHasRoom()
{
    QFETCH(QString, title);
    QFETCH(QString, text);
    QMessageBox plain(QMessageBox::Information, title, text, QMessageBox::Ok);
    plain.show();
    const int plainWidth = plain.width();
    plain.hide();

    int width = 0, least = 0;
    QString shownTitle;
    whenShown(QMessageBox::Ok, [&](QMessageBox *box) {
        width = box->width();
        least = TitledBox::widthForTitle(*box);
        shownTitle = box->windowTitle();
    });
    QCOMPARE(TitledBox::information(nullptr, title, text), QMessageBox::Ok);
    QCOMPARE(shownTitle, title);
    QVERIFY2(least > QFontMetrics(QApplication::font()).horizontalAdvance(title),
             qPrintable(QString::number(least)));
    QVERIFY2(width >= least, qPrintable(QStringLiteral("%1 < %2").arg(width).arg(least)));
    // A box that is wide enough already keeps its width.
    QVERIFY(width >= plainWidth);
    if (plainWidth >= least)
        QCOMPARE(width, plainWidth);
}

void TstTitledBox::answers()
{
    whenShown(QMessageBox::No, [](QMessageBox *) {});
    QCOMPARE(TitledBox::question(nullptr, "TQ40-2 HDPI ", "恢复出厂设置 ？"), QMessageBox::No);
    whenShown(QMessageBox::Yes, [](QMessageBox *) {});
    QCOMPARE(TitledBox::question(nullptr, "TQ40-2 HDPI ", "恢复出厂设置 ？"), QMessageBox::Yes);
    QString text;
    bool hasIcon = false;
    whenShown(QMessageBox::Ok, [&](QMessageBox *box) {
        text = box->text();
        hasIcon = !box->iconPixmap().isNull();
    });
    TitledBox::about(nullptr, "TQ40-2 HDPI ", "保存完成!");
    QCOMPARE(text, QString("保存完成!"));
    Q_UNUSED(hasIcon); // the application's icon: none in a test without a window icon
    // An empty title asks for no room.
    QMessageBox untitled(QMessageBox::Question, QString(), "是否打开48V开关？");
    QCOMPARE(TitledBox::widthForTitle(untitled), 0);
}

QTEST_MAIN(TstTitledBox)
#include "tst_titledbox.moc"

// The real window under the desktop's colours and widget style, as tests/shell/desktoplook.sh
// sets them (a dark KDE scheme, Breeze, Fusion, Kvantum, qt5ct, GTK 2, or a dark palette given
// to the application): every text of the menu bar and its menus, of the message boxes the
// window and the page ask with, of the about box, the target address dialog, the network
// page and the EQ editor with its type lists stands out from what is behind it by at least
// 4.5:1 in the grabbed pictures; each Q box shows its two arrows; the page looks the same
// whatever the palette. TQ_LOOK_STYLE names the style the desktop is meant to give (the test
// is skipped, exit 77, where that style is not installed); TQ_DARK_PALETTE=1 gives the
// application a dark palette before the window is made; TQ_LOOK_SHOTS=DIR keeps the pictures.
#include "SHOW/homewindow.h"
#include "SHOW/lhpassview.h"
#include "SHOW/networkset.h"
#include "SHOW/peqview.h"
#include "communication/communicationexecute.h"
#include "controls/ddoublespinbox.h"
#include "controls/desktopplatform.h"
#include "controls/desktopscale.h"
#include "controls/spinarrows.h"
#include "dialoganswerer.h"
#include "shellrig.h"
#include "textfit.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionSpinBox>
#include <QToolButton>

namespace {

QString shotsDir()
{
    return qEnvironmentVariable("TQ_LOOK_SHOTS");
}

void keep(const QImage &picture, const QString &name)
{
    if (!shotsDir().isEmpty())
        picture.save(QStringLiteral("%1/%2.png").arg(shotsDir(), name));
}

void keep(QWidget *w, const QString &name)
{
    keep(w->grab().toImage(), name);
}

// Breeze Dark's colours, as a desktop's platform theme would give them.
QPalette darkPalette()
{
    QPalette p;
    const QColor window(42, 46, 50), base(27, 30, 32), button(49, 54, 59), text(252, 252, 252);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, QColor(35, 38, 41));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, button);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Light, button.lighter(150));
    p.setColor(QPalette::Midlight, button.lighter(125));
    p.setColor(QPalette::Mid, button.darker(120));
    p.setColor(QPalette::Dark, button.darker(150));
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::Highlight, QColor(61, 174, 233));
    p.setColor(QPalette::HighlightedText, text);
    p.setColor(QPalette::ToolTipBase, button);
    p.setColor(QPalette::ToolTipText, text);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor(161, 169, 177));
    return p;
}

} // namespace

class TestDesktopLook : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void menuBarAndMenus();
    void boxesBeforeALink();
    void boxesOfALinkedUnit();
    void dialogs();
    void networkPage();
    void eqEditorAndTypeLists();
    void qBoxesShowTheirArrows();
    void pageWhateverThePalette();

private:
    QMdiSubWindow *openedSub(QWidget *editor) const
    {
        return qobject_cast<QMdiSubWindow *>(editor->parentWidget());
    }
    // The boxes shown while run() runs, each checked while it is open and answered with
    // `answer`: their texts and what is poor in them.
    QStringList boxes(const std::function<void()> &run,
                      QMessageBox::StandardButton answer = QMessageBox::Ok);
    bool link();

    Shell *shell_ = nullptr;
};

QStringList TestDesktopLook::boxes(const std::function<void()> &run,
                                   QMessageBox::StandardButton answer)
{
    QStringList seen;
    shell_->boxes.clear();
    shell_->boxes.setButton(answer);
    shell_->boxes.setOnShown([&seen](QMessageBox *box) {
        if (!QTest::qWaitForWindowExposed(box))
            seen << QStringLiteral("a box never shown");
        keep(box, QStringLiteral("box-%1").arg(seen.size()));
        seen << box->text();
        seen << textfit::poorContrast(box);
    });
    run();
    shell_->boxes.setOnShown(nullptr);
    shell_->boxes.setButton(QMessageBox::Ok);
    return seen;
}

bool TestDesktopLook::link()
{
    return !AllData::CurrentAddress.isEmpty() || shell_->connect();
}

void TestDesktopLook::initTestCase()
{
    const QString style = qEnvironmentVariable("TQ_LOOK_STYLE");
    if (!style.isEmpty() &&
        QApplication::style()->objectName().compare(style, Qt::CaseInsensitive) != 0) {
        // A style the machine lacks cannot be tried; one it has must have been taken.
        QVERIFY2(QStyleFactory::keys().contains(style, Qt::CaseInsensitive),
                 qPrintable(QStringLiteral("the style %1 is not installed").arg(style)));
        QFAIL(qPrintable(QStringLiteral("the desktop gave the style %1, not %2")
                             .arg(QApplication::style()->objectName(), style)));
    }
    qInfo("style %s, window %s, text %s", qPrintable(QApplication::style()->objectName()),
          qPrintable(QApplication::palette().color(QPalette::Window).name()),
          qPrintable(QApplication::palette().color(QPalette::WindowText).name()));
    // The pointer away from the page: a fader under it shows its hover look.
    QCursor::setPos(QGuiApplication::primaryScreen()->geometry().bottomRight());
    shell_ = new Shell;
    shell_->window.showMaximized();
    QVERIFY(QTest::qWaitForWindowExposed(&shell_->window));
}

void TestDesktopLook::cleanupTestCase()
{
    delete shell_;
}

void TestDesktopLook::menuBarAndMenus()
{
    QMenuBar *bar = shell_->window.menuBar();
    keep(bar, QStringLiteral("menubar"));
    QStringList poor = textfit::poorContrastEntries(bar);
    QCOMPARE(bar->actions().size(), 9);
    for (const char *name : {"modeMenu", "loadMenu", "saveMenu"}) {
        auto *menu = shell_->window.findChild<QMenu *>(QLatin1String(name));
        QVERIFY(menu);
        menu->popup(shell_->window.mapToGlobal(QPoint(40, 40)));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        keep(menu, QLatin1String(name));
        poor << textfit::poorContrastEntries(menu);
        menu->hide();
    }
    QVERIFY2(poor.isEmpty(), qPrintable(poor.join(QLatin1Char('\n'))));
}

void TestDesktopLook::boxesBeforeALink()
{
    QVERIFY(AllData::CurrentAddress.isEmpty());
    // A command that needs a unit, asked for without one.
    const QStringList seen = boxes([&] { action(shell_->window, "networkAction")->trigger(); });
    QCOMPARE(seen.value(0), QStringLiteral("网络未连接!"));
    QVERIFY2(seen.size() == 1, qPrintable(seen.join(QLatin1Char('\n'))));
}

void TestDesktopLook::boxesOfALinkedUnit()
{
    QVERIFY(link());
    QStringList seen;
    seen << boxes([&] { action(shell_->window, "firmwareAction")->trigger(); });
    seen << boxes([&] { action(shell_->window, "factoryResetAction")->trigger(); },
                  QMessageBox::No);
    // The stereo link's question, asked by a button of the page.
    auto *link = shell_->window.findChild<HomeWindow *>()->findChild<QToolButton *>(
        QStringLiteral("toolButton_Link1"));
    QVERIFY(link);
    seen << boxes([&] { link->click(); }, QMessageBox::No);
    // The unit falls silent: the link gives up after its resends.
    using communication::CommunicationExecute;
    CommunicationExecute::getInstance()->setResendIntervalMs(20);
    SimFaults silent;
    silent.silent = true;
    shell_->unit.setFaults(silent);
    seen << boxes([&] {
        shell_->editFader(90);
        QTRY_VERIFY_WITH_TIMEOUT(!shell_->boxes.seen().isEmpty(), 30000);
    });
    QTRY_VERIFY_WITH_TIMEOUT(Shell::linkIdle(), 10000);
    shell_->unit.setFaults(SimFaults());
    CommunicationExecute::getInstance()->setResendIntervalMs(500);
    const QStringList texts{"请先断开设备后再更新!", "恢复出厂设置 ？", "正在操作Linked？",
                            "通信超时!"};
    for (const QString &t : texts)
        QVERIFY2(seen.contains(t), qPrintable(t));
    QVERIFY2(seen.size() == texts.size(), qPrintable(seen.join(QLatin1Char('\n'))));
}

void TestDesktopLook::dialogs()
{
    QStringList poor;
    int shown = 0;
    DialogAnswerer dialogs;
    dialogs.handler = [&](QDialog *d) {
        if (!QTest::qWaitForWindowExposed(d))
            return;
        ++shown;
        keep(d, d->objectName().isEmpty() ? QStringLiteral("dialog") : d->objectName());
        poor << textfit::poorContrast(d);
        d->reject();
    };
    action(shell_->window, "aboutAction")->trigger();
    action(shell_->window, "targetIpAction")->trigger();
    QCOMPARE(shown, 2);
    QVERIFY2(poor.isEmpty(), qPrintable(poor.join(QLatin1Char('\n'))));
}

void TestDesktopLook::networkPage()
{
    QVERIFY(link());
    action(shell_->window, "networkAction")->trigger();
    auto *page = findView<NetworkSet>();
    QVERIFY(page);
    QTRY_VERIFY(page->isVisible() && !busy(shell_->window)->isVisible());
    keep(openedSub(page), QStringLiteral("network"));
    const QStringList poor = textfit::poorContrast(openedSub(page));
    openedSub(page)->close();
    QVERIFY2(poor.isEmpty(), qPrintable(poor.join(QLatin1Char('\n'))));
}

void TestDesktopLook::eqEditorAndTypeLists()
{
    MessageCtl msg;
    msg.chType = CH_INPUT;
    shell_->window.onPeqWind(msg);
    auto *peq = findView<PeqView>();
    QVERIFY(peq);
    QTRY_VERIFY(peq->isVisible());
    keep(openedSub(peq), QStringLiteral("peq"));
    QStringList poor;
    for (QComboBox *box : peq->findChildren<QComboBox *>())
        if (box->isVisibleTo(peq))
            poor << textfit::poorContrast(box);
    // Each row as the list shows it when it is not the current one: the current row takes the
    // desktop's own selection colours.
    const auto lists = [&poor](QComboBox *box, const QString &name) {
        box->showPopup();
        QAbstractItemView *list = box->view();
        QWidget *popup = list->window();
        if (!QTest::qWaitForWindowExposed(popup))
            poor << QStringLiteral("%1 never shown").arg(name);
        keep(popup, name);
        for (int row = 0; row < box->count(); ++row) {
            list->setCurrentIndex(list->model()->index((row + 1) % box->count(), 0));
            QCoreApplication::processEvents();
            const QImage picture = list->grab().toImage();
            const QRect r = list->visualRect(list->model()->index(row, 0));
            const double c = textfit::textContrast(picture, r, r);
            if (c < 4.5)
                poor << QStringLiteral("%1 row %2 \"%3\": contrast %4")
                            .arg(name)
                            .arg(row)
                            .arg(box->itemText(row))
                            .arg(c, 0, 'f', 2);
        }
        box->hidePopup();
    };
    lists(peq->findChild<QComboBox *>(QStringLiteral("comboBox_PEQ_TYPE1")),
          QStringLiteral("peq-types"));
    openedSub(peq)->close();

    shell_->window.onLHPassWind(msg);
    auto *cut = findView<LHPassView>();
    QVERIFY(cut);
    QTRY_VERIFY(cut->isVisible());
    for (QComboBox *box : cut->findChildren<QComboBox *>())
        poor << textfit::poorContrast(box);
    lists(cut->findChild<QComboBox *>(QStringLiteral("comboBox_L_T")), QStringLiteral("cut-types"));
    openedSub(cut)->close();
    QVERIFY2(poor.isEmpty(), qPrintable(poor.join(QLatin1Char('\n'))));
}

void TestDesktopLook::qBoxesShowTheirArrows()
{
    MessageCtl msg;
    msg.chType = CH_INPUT;
    shell_->window.onPeqWind(msg);
    auto *peq = findView<PeqView>();
    QTRY_VERIFY(peq && peq->isVisible());
    QStringList bare;
    int boxes = 0;
    for (DDoubleSpinBox *box : peq->findChildren<DDoubleSpinBox *>()) {
        if (!box->isVisibleTo(peq))
            continue;
        ++boxes;
        QStyleOptionSpinBox opt;
        opt.initFrom(box);
        opt.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown | QStyle::SC_SpinBoxFrame;
        opt.buttonSymbols = box->buttonSymbols();
        opt.frame = box->hasFrame();
        const QImage picture = box->grab().toImage();
        const QRect up =
            box->style()->subControlRect(QStyle::CC_SpinBox, &opt, QStyle::SC_SpinBoxUp, box);
        const QRect down =
            box->style()->subControlRect(QStyle::CC_SpinBox, &opt, QStyle::SC_SpinBoxDown, box);
        if (boxes == 1)
            keep(picture.scaled(picture.size() * 4), QStringLiteral("qbox"));
        // An arrow is a few pixels in the middle of its button, clear of the outline.
        for (const auto &[name, r] : {std::pair{"up", up}, std::pair{"down", down}})
            if (r.isEmpty() || SpinArrows::arrowPixels(picture, r) < 4)
                bare << QStringLiteral("%1 %2 (%3,%4 %5x%6)")
                            .arg(box->objectName(), QLatin1String(name))
                            .arg(r.x())
                            .arg(r.y())
                            .arg(r.width())
                            .arg(r.height());
        if (up.intersects(down))
            bare << QStringLiteral("%1: its buttons overlap").arg(box->objectName());
    }
    openedSub(peq)->close();
    QCOMPARE(boxes, PeqView::MaxBands);
    QVERIFY2(bare.isEmpty(), qPrintable(bare.join(QLatin1Char('\n'))));
}

void TestDesktopLook::pageWhateverThePalette()
{
    // The page's looks are its own: the desktop's palette and its opposite draw it alike.
    auto *page = shell_->window.findChild<HomeWindow *>();
    QTRY_VERIFY_WITH_TIMEOUT(!page->blinking(), 10000);
    const QPalette desktop = QApplication::palette();
    const bool dark = desktop.color(QPalette::Window).lightness() <
                      desktop.color(QPalette::WindowText).lightness();
    const QImage before = page->grab().toImage();
    QApplication::setPalette(dark ? QApplication::style()->standardPalette() : darkPalette());
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    const QImage after = page->grab().toImage();
    QApplication::setPalette(desktop);
    keep(before, QStringLiteral("page"));
    QCOMPARE(after.size(), before.size());
    int differing = 0;
    QRect where;
    const QImage a = before.convertToFormat(QImage::Format_RGB32),
                 b = after.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                ++differing;
                where |= QRect(x, y, 1, 1);
            }
    if (differing)
        keep(after, QStringLiteral("page-other-palette"));
    QVERIFY2(differing == 0, qPrintable(QStringLiteral("%1 pixels differ in %2,%3 %4x%5")
                                            .arg(differing)
                                            .arg(where.x())
                                            .arg(where.y())
                                            .arg(where.width())
                                            .arg(where.height())));
}

int main(int argc, char **argv)
{
    DesktopPlatform::choose(argc, argv);
    DesktopScale::prepare(argc, argv);
    QApplication app(argc, argv);
    prepareApplication(app);
    if (qEnvironmentVariableIntValue("TQ_DARK_PALETTE") == 1)
        QApplication::setPalette(darkPalette());
    const QString style = qEnvironmentVariable("TQ_LOOK_STYLE");
    if (!style.isEmpty() && !QStyleFactory::keys().contains(style, Qt::CaseInsensitive)) {
        qInfo("the style %s is not installed", qPrintable(style));
        return 77;
    }
    TestDesktopLook test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_desktoplook.moc"

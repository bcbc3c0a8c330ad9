// Opening an editor, going back to the page and opening it again repaints of the mixer page
// only what changed: where the editor lies over it and the control clicked. The page's own
// paint events are gathered (their regions, in the page's coordinates) over each step. Under
// a style that draws the sub-windows' shadows, a closed editor leaves none.
#define QTEST_QPA_MOUSE_HANDLING
#include "bench/editorcases.h"
#include "share/alldata.h"
#include "shellfixture.h"

#include <QMdiSubWindow>
#include <QPaintEvent>
#include <QPointer>
#include <QStyle>
#include <QStyleFactory>
#include <QtTest>

namespace {

// The page's painted region, and whether the sub-window of an editor of that class painted.
class PaintLog : public QObject
{
public:
    PaintLog() { qApp->installEventFilter(this); }
    ~PaintLog() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() != QEvent::Paint || !o->isWidgetType())
            return false;
        if (o == page)
            painted += static_cast<QPaintEvent *>(e)->region();
        for (auto *w = static_cast<QWidget *>(o); w && !subPainted; w = w->parentWidget())
            if (auto *s = qobject_cast<QMdiSubWindow *>(w))
                subPainted = s->widget() && s->widget()->inherits(editor);
        return false;
    }
    void restart()
    {
        painted = QRegion();
        subPainted = false;
    }

    QPointer<QWidget> page;
    const char *editor = "";
    QRegion painted;
    bool subPainted = false;
};

bool showActive(MainWindow &window)
{
    window.showMaximized();
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

} // namespace

class TestEditorOpen : public QObject
{
    Q_OBJECT

private slots:
    void pageRepaintsWhatChanged_data();
    void pageRepaintsWhatChanged();
    void closedEditorsLeaveNothing();
};

void TestEditorOpen::pageRepaintsWhatChanged_data()
{
    QTest::addColumn<int>("which");
    // One editor from a strip's button, one from a menu entry.
    for (int k : {1, 8})
        QTest::newRow(kEditorCases[k].editor) << k;
}

void TestEditorOpen::pageRepaintsWhatChanged()
{
    QFETCH(int, which);
    const EditorCase &c = kEditorCases[which];
    ShellDir dir;
    MainWindow window;
    QVERIFY(showActive(window));
    auto *page = window.findChild<HomeWindow *>();
    QVERIFY(page);
    PaintLog log;
    log.page = page;
    log.editor = c.editor;
    // The network page needs a unit; this one is not there, in this namespace, and opening
    // the page sends nothing.
    AllData::CurrentAddress = QStringLiteral("127.0.0.2");
    QWidget *button = editorOpener(window, c);
    QVERIFY(c.flat < 0 || button);
    auto *name = page->findChild<QWidget *>(QStringLiteral("label_in_name"));
    QVERIFY(name);
    // What may repaint: a widget's place in the page's coordinates.
    auto placeOf = [page](QWidget *w) {
        if (!w)
            return QRect();
        if (page->isAncestorOf(w))
            return QRect(w->mapTo(page, QPoint(0, 0)), w->size());
        return QRect(page->mapFrom(w->parentWidget(), w->pos()), w->size());
    };
    // Runs what the step posted (the repaints among it); the page's repaints from then on
    // are the step's.
    auto settle = [] {
        for (int k = 0; k < 10; ++k)
            QCoreApplication::processEvents();
    };
    // What the step painted of the page beyond those places, as text ("" for nothing).
    auto beyond = [&](const char *step, std::initializer_list<QWidget *> places) {
        settle();
        QRegion outside = log.painted;
        for (QWidget *w : places)
            outside -= placeOf(w);
        const QRect r = outside.boundingRect();
        return r.isEmpty() ? QString()
                           : QStringLiteral("%1 painted %2,%3 %4x%5 of the page beyond the changes")
                                 .arg(QLatin1String(step))
                                 .arg(r.x())
                                 .arg(r.y())
                                 .arg(r.width())
                                 .arg(r.height());
    };
    settle();

    QMdiSubWindow *sub = nullptr;
    for (const char *step : {"first open", "second open"}) {
        log.restart();
        clickOpener(window, c, button);
        QTRY_VERIFY((sub = openedEditor(window, c)));
        QTRY_VERIFY(log.subPainted);
        QCOMPARE(beyond(step, {sub, button}), QString());

        log.restart();
        QTest::mouseClick(name, Qt::LeftButton, {}, QPoint(2, 2));
        QTRY_VERIFY(page->isAncestorOf(QApplication::focusWidget()) ||
                    QApplication::focusWidget() == page);
        QCOMPARE(beyond("the return", {sub, name}), QString());
        sub->close();
        settle();
    }
    AllData::CurrentAddress.clear();
}

void TestEditorOpen::closedEditorsLeaveNothing()
{
    // KDE's Breeze draws each sub-window's shadow as a widget of its own beside it, which it
    // shows again whenever the sub-window is restacked, shown or not.
    QStyle *breeze = QStyleFactory::create(QStringLiteral("Breeze"));
    if (!breeze)
        QSKIP("Breeze is not installed");
    const QString before = QApplication::style()->objectName();
    QApplication::setStyle(breeze);
    {
        ShellDir dir;
        MainWindow window;
        QVERIFY(showActive(window));
        auto *page = window.findChild<HomeWindow *>();
        auto *name = page->findChild<QWidget *>(QStringLiteral("label_in_name"));
        QVERIFY(name);
        QWidget *viewport = window.findChild<QMdiArea *>()->viewport();
        // Two editors opened and closed in turn, the page clicked after each (it comes back
        // on top).
        for (int k : {0, 1}) {
            const EditorCase &c = kEditorCases[k];
            clickOpener(window, c, editorOpener(window, c));
            QMdiSubWindow *sub = nullptr;
            QTRY_VERIFY((sub = openedEditor(window, c)));
            sub->close();
            QTest::mouseClick(name, Qt::LeftButton, {}, QPoint(2, 2));
            QTRY_VERIFY(page->isAncestorOf(QApplication::focusWidget()) ||
                        QApplication::focusWidget() == page);
        }
        QCoreApplication::processEvents();
        // What the area shows beside its sub-windows hugs one that is shown (as much of it as
        // the area's view shows).
        for (QObject *o : viewport->children()) {
            auto *w = qobject_cast<QWidget *>(o);
            if (!w || !w->isVisible() || qobject_cast<QMdiSubWindow *>(w))
                continue;
            bool hugsShown = false;
            for (QMdiSubWindow *s :
                 viewport->findChildren<QMdiSubWindow *>(QString(), Qt::FindDirectChildrenOnly))
                hugsShown = hugsShown || (s->isVisible() &&
                                          w->geometry().contains(s->geometry() & viewport->rect()));
            QVERIFY2(hugsShown, w->metaObject()->className());
        }
    }
    QApplication::setStyle(before);
}

QTEST_MAIN(TestEditorOpen)
#include "tst_editoropen.moc"

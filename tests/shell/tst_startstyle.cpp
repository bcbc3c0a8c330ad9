// The window's start styles the mixer page once: from the window's making to its first paint
// every widget of the page is polished once and not restyled after, and no style sheet is
// carried by two widgets of the page (Qt parses a sheet once for every widget that carries it).
#include "MAIN/mainwindow.h"
#include "SHOW/homewindow.h"
#include "shellfixture.h"

#include <QHash>
#include <QPointer>
#include <QtTest>

namespace {

// Counts, for every widget, its polishes and the restyles that came after its first polish.
class StyleEvents : public QObject
{
public:
    StyleEvents() { qApp->installEventFilter(this); }
    ~StyleEvents() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (!o->isWidgetType())
            return false;
        if (e->type() == QEvent::Polish)
            ++polishes[o];
        else if (e->type() == QEvent::StyleChange && polishes.value(o) > 0)
            ++restyles[o];
        else if (e->type() == QEvent::Paint && o == page)
            painted = true;
        return false;
    }

    QHash<const QObject *, int> polishes, restyles;
    QPointer<QObject> page;
    bool painted = false;
};

QString nameOf(const QWidget *w)
{
    return QString::fromLatin1(w->metaObject()->className()) + QLatin1Char('#') + w->objectName();
}

} // namespace

class TestStartStyle : public QObject
{
    Q_OBJECT

private slots:
    void pageStyledOnce();
};

void TestStartStyle::pageStyledOnce()
{
    ShellDir dir;
    StyleEvents events;
    MainWindow window;
    auto *home = window.findChild<HomeWindow *>();
    QVERIFY(home);
    events.page = home;
    window.showMaximized();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(events.painted);

    QList<QWidget *> page = home->findChildren<QWidget *>();
    page.prepend(home);
    QStringList twice, restyled;
    QHash<QString, QStringList> bySheet;
    for (const QWidget *w : qAsConst(page)) {
        if (events.polishes.value(w) != 1)
            twice << nameOf(w) + QStringLiteral(" %1").arg(events.polishes.value(w));
        if (events.restyles.value(w) != 0)
            restyled << nameOf(w);
        if (!w->styleSheet().isEmpty())
            bySheet[w->styleSheet()] << nameOf(w);
    }
    QStringList shared;
    for (auto it = bySheet.cbegin(); it != bySheet.cend(); ++it)
        if (it.value().size() > 1)
            shared << it.value().join(QLatin1Char(' '));
    QVERIFY2(twice.isEmpty(), qPrintable(twice.mid(0, 10).join(QLatin1String(", "))));
    QVERIFY2(restyled.isEmpty(), qPrintable(restyled.mid(0, 10).join(QLatin1String(", "))));
    QVERIFY2(shared.isEmpty(), qPrintable(shared.mid(0, 3).join(QLatin1String("; "))));
}

QTEST_MAIN(TestStartStyle)
#include "tst_startstyle.moc"

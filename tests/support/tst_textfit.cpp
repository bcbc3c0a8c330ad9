// The text-fit check the scale audit stands on: what larger fonts do to a form laid out for
// smaller ones is found, a text cut in width or in height (by its own widget or by a parent)
// and texts that run into each other, and a text that fits, or only scrolled away, is not.
#include "textfit.h"

#include "SHOW/chartview.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QtTest>

namespace {

enum class Form
{
    Fits,
    Narrow,
    Low,
    TwoLinesInOne,
    RadioLow,
    FieldLow,
    ParentLow
};

// The text widget of each form, placed by hand in root.
QWidget *build(Form form, QWidget *root)
{
    const QString text = QStringLiteral("增益:-3.00dB");
    const int line = root->fontMetrics().height();
    switch (form) {
    case Form::Fits:
    case Form::Narrow:
    case Form::Low: {
        auto *l = new QLabel(text, root);
        const QSize whole = l->sizeHint();
        l->setGeometry(10, 10, form == Form::Narrow ? whole.width() / 2 : whole.width(),
                       form == Form::Low ? line / 2 : whole.height());
        return l;
    }
    case Form::TwoLinesInOne: {
        auto *l = new QLabel(QStringLiteral("混响\n回声"), root);
        l->setGeometry(10, 10, l->sizeHint().width(), line);
        return l;
    }
    case Form::RadioLow: {
        auto *r = new QRadioButton(QStringLiteral("低通滤波器"), root);
        r->setGeometry(10, 10, r->sizeHint().width(), line / 2);
        return r;
    }
    case Form::FieldLow: {
        auto *e = new QLineEdit(QStringLiteral("-120.0dB"), root);
        e->setGeometry(10, 10, e->sizeHint().width(), line / 2);
        return e;
    }
    case Form::ParentLow: {
        auto *box = new QWidget(root);
        box->setGeometry(10, 10, 200, line / 2);
        auto *l = new QLabel(text, box);
        l->setGeometry(QRect(QPoint(0, 0), l->sizeHint()));
        return l;
    }
    }
    return nullptr;
}

int countOf(const QStringList &lines, const QString &part)
{
    int n = 0;
    for (const QString &l : lines)
        n += l.contains(part) ? 1 : 0;
    return n;
}

} // namespace

class TstTextfit : public QObject
{
    Q_OBJECT
private slots:
    void cutTexts_data();
    void cutTexts();
    void overlappingTexts_data();
    void overlappingTexts();
    void scrolledAwayIsNeitherCutNorInTheWay();
    void chartLabelsAreMeasured_data();
    void chartLabelsAreMeasured();
};

void TstTextfit::cutTexts_data()
{
    QTest::addColumn<int>("form");
    QTest::addColumn<int>("wide");
    QTest::addColumn<int>("high");
    QTest::newRow("a label of its own size") << int(Form::Fits) << 0 << 0;
    QTest::newRow("a label half its text's width") << int(Form::Narrow) << 1 << 0;
    QTest::newRow("a label half a line high") << int(Form::Low) << 0 << 1;
    QTest::newRow("two lines in a label one line high") << int(Form::TwoLinesInOne) << 0 << 1;
    QTest::newRow("a choice half a line high") << int(Form::RadioLow) << 0 << 1;
    QTest::newRow("a field half a line high") << int(Form::FieldLow) << 0 << 1;
    QTest::newRow("a whole label in a box half a line high") << int(Form::ParentLow) << 0 << 1;
}

void TstTextfit::cutTexts()
{
    QFETCH(int, form);
    QFETCH(int, wide);
    QFETCH(int, high);
    QWidget root;
    root.resize(400, 200);
    build(Form(form), &root);
    root.show();
    QVERIFY(QTest::qWaitForWindowExposed(&root));

    const QStringList cut = textfit::cutTexts(&root);
    QCOMPARE(countOf(cut, QStringLiteral(" high in ")), high);
    QCOMPARE(int(cut.size()) - high, wide);
    QVERIFY2(textfit::overlappingTexts(&root).isEmpty(), qPrintable(cut.join('\n')));
}

void TstTextfit::overlappingTexts_data()
{
    QTest::addColumn<double>("offset"); // the second label's top below the first's, in lines
    QTest::addColumn<int>("overlaps");
    QTest::newRow("a quarter line apart") << 1.25 << 0;
    QTest::newRow("half on each other") << 0.5 << 1;
}

void TstTextfit::overlappingTexts()
{
    QFETCH(double, offset);
    QFETCH(int, overlaps);
    QWidget root;
    root.resize(200, 200);
    auto *first = new QLabel(QStringLiteral("F1"), &root);
    auto *second = new QLabel(QStringLiteral("F2"), &root);
    const QSize size = first->sizeHint();
    first->setGeometry(QRect(QPoint(10, 10), size));
    second->setGeometry(QRect(QPoint(10, 10 + qRound(offset * size.height())), size));
    root.show();
    QVERIFY(QTest::qWaitForWindowExposed(&root));

    const QStringList found = textfit::overlappingTexts(&root);
    QCOMPARE(int(found.size()), overlaps);
    if (overlaps > 0)
        QVERIFY2(found.first().contains(QStringLiteral("\"F1\"")) &&
                     found.first().contains(QStringLiteral("\"F2\"")),
                 qPrintable(found.first()));
    // Widgets on each other cut neither text.
    QVERIFY2(textfit::cutTexts(&root).isEmpty(), qPrintable(textfit::cutTexts(&root).join('\n')));
}

// A text a scroll area holds out of its view can be scrolled to: it is no cut; on the screen
// it is not where a text beside the area stands.
void TstTextfit::scrolledAwayIsNeitherCutNorInTheWay()
{
    QWidget root;
    root.resize(400, 300);
    auto *area = new QScrollArea(&root);
    area->setGeometry(0, 0, 200, 100);
    auto *contents = new QWidget;
    contents->resize(400, 1000);
    auto *below = new QLabel(QStringLiteral("增益:-3.00dB"), contents);
    below->setGeometry(QRect(QPoint(0, 150), below->sizeHint()));
    area->setWidget(contents);
    // Beside the area, where the scrolled-away label would stand without it.
    auto *beside = new QLabel(QStringLiteral("声像:L = R"), &root);
    beside->setGeometry(QRect(below->mapTo(&root, QPoint(0, 0)), beside->sizeHint()));
    root.show();
    QVERIFY(QTest::qWaitForWindowExposed(&root));
    QVERIFY(!area->viewport()->rect().intersects(below->geometry()));

    QVERIFY2(textfit::cutTexts(&root).isEmpty(), qPrintable(textfit::cutTexts(&root).join('\n')));
    QVERIFY2(textfit::overlappingTexts(&root).isEmpty(),
             qPrintable(textfit::overlappingTexts(&root).join('\n')));
}

void TstTextfit::chartLabelsAreMeasured_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("clear");
    QTest::newRow("the chart's own size") << QSize(670, 210) << true;
    QTest::newRow("levels on each other") << QSize(670, 70) << false;
    QTest::newRow("frequencies on each other") << QSize(150, 210) << false;
}

// The labels a chart draws itself count as texts: all eighteen axis labels, clear of each
// other where the chart has room, found running together where it has not.
void TstTextfit::chartLabelsAreMeasured()
{
    QFETCH(QSize, size);
    QFETCH(bool, clear);
    QWidget root;
    root.resize(700, 240);
    auto *chart = new Chartview(&root);
    chart->setObjectName(QStringLiteral("chart"));
    chart->setGeometry(QRect(QPoint(10, 10), size));
    root.show();
    QVERIFY(QTest::qWaitForWindowExposed(&root));

    QCOMPARE(int(textfit::textsOf(chart).size()), 8 + 10);
    const QStringList overlaps = textfit::overlappingTexts(&root);
    QCOMPARE(overlaps.isEmpty(), clear);
    for (const QString &o : overlaps)
        QVERIFY2(o.contains(QStringLiteral("chart label")), qPrintable(o));
    if (clear)
        QVERIFY2(textfit::cutTexts(&root).isEmpty(),
                 qPrintable(textfit::cutTexts(&root).join('\n')));
}

QTEST_MAIN(TstTextfit)
#include "tst_textfit.moc"

/*
 * Shows DListView in real windows and checks when its scroll bars appear, how it serves as a combo
 * box popup, how it stays in step with an external scroll bar, and which pixels ItemDelegate
 * paints. Each test builds its own model and view and waits for the window before it reads
 * geometry. Item views lay out changed models later, from the event loop, so such effects are
 * polled for with QTRY_VERIFY.
 */
#include "controls/dlistview.h"
#include "controls/itemdelegate.h"

#include <QComboBox>
#include <QScrollBar>
#include <QStringListModel>
#include <QtTest>

namespace {
QStringList items(int count, const QString &text = QStringLiteral("Item"))
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << text;
    return list;
}
} // namespace

class TestListView : public QObject
{
    Q_OBJECT

private slots:
    void scrollBars();
    void comboPopup();
    void externalScrollBar();
    void delegatePaint();
};

void TestListView::scrollBars()
{
    // Three rows fit into 150 px of height, while 80 letters W are far wider than 120 px, so a
    // missing horizontal bar is due to the view and not to short text.
    QStringListModel model(items(3, QString(80, QLatin1Char('W'))));
    DListView view;
    view.setModel(&model);
    view.resize(120, 150);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QVERIFY(!view.verticalScrollBar()->isVisible());
    QVERIFY(!view.horizontalScrollBar()->isVisible());

    model.setStringList(items(60, QString(80, QLatin1Char('W'))));
    QTRY_VERIFY(view.verticalScrollBar()->isVisible());
    QCOMPARE(view.verticalScrollBar()->width(), 14);
    QVERIFY(!view.horizontalScrollBar()->isVisible());
    QCOMPARE(view.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

void TestListView::comboPopup()
{
    QComboBox combo;
    // The combo box takes ownership of the view and the delegate, hence the bare new. The view
    // goes in first, as the combo box hands a delegate to the view it has at that moment.
    auto *view = new DListView;
    combo.setView(view);
    combo.setItemDelegate(new ItemDelegate);
    combo.addItems({"12dB/Oct", "18dB/Oct", "24dB/Oct"});
    combo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&combo));
    combo.showPopup();
    QTRY_VERIFY(view->isVisible());
    QVERIFY(!view->verticalScrollBar()->isVisible());
    // The first item added became current, so one Down moves from row 0 to row 1 and Return takes
    // it and closes the popup.
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Return);
    QTRY_VERIFY(!view->isVisible());
    QCOMPARE(combo.currentIndex(), 1);
}

void TestListView::externalScrollBar()
{
    QStringListModel model(items(60));
    DListView view;
    view.setModel(&model);
    view.resize(120, 150);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QScrollBar *inner = view.verticalScrollBar();
    // The range stays 0 until the rows are laid out; without this wait the comparisons with the
    // outer bar could match on zeros.
    QTRY_VERIFY(inner->maximum() > 0);

    // Without an external bar the slots do nothing.
    view.rangeChanged(0, 10);
    view.ScrollBarValueChanged(5);
    QCOMPARE(inner->value(), 0);

    QScrollBar outer(Qt::Vertical);
    view.setExternalScrollBar(&outer);
    QCOMPARE(outer.maximum(), inner->maximum());
    QCOMPARE(outer.pageStep(), inner->pageStep());
    QVERIFY(!outer.isHidden());

    // Only a drag of the external bar scrolls the list.
    outer.setValue(3);
    QCOMPARE(inner->value(), 0);
    // Stands in for a mouse drag: the same kind of setValue() that was ignored above now reaches
    // the list.
    outer.setSliderDown(true);
    outer.setValue(4);
    QCOMPARE(inner->value(), 4);
    outer.setSliderDown(false);

    // The list scrolled by itself moves the external bar along.
    inner->setValue(7);
    QCOMPARE(outer.value(), 7);

    // Two rows fit, so there is nothing left to scroll and the outer bar goes away.
    model.setStringList(items(2));
    QTRY_VERIFY(outer.isHidden());
}

void TestListView::delegatePaint()
{
    QStringListModel model(items(3));
    DListView view;
    QPalette palette = view.palette();
    // Red text and a blue highlight are colours the delegate should not use, so either one showing
    // up in the pixels gives a palette colour away.
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::red);
    palette.setColor(QPalette::Highlight, Qt::blue);
    view.setPalette(palette);
    view.setModel(&model);
    ItemDelegate delegate;
    view.setItemDelegate(&delegate);
    view.resize(120, 100);
    view.show();
    // The view needs real focus: without it no focus frame would be due, and row 0 matching row 2
    // would prove nothing.
    QVERIFY(QTest::qWaitForWindowActive(&view));
    view.setFocus();
    QTRY_VERIFY(view.hasFocus());
    // NoUpdate makes row 0 current without selecting it, and select() leaves the current index
    // alone: row 0 is current, row 1 selected, row 2 plain.
    view.selectionModel()->setCurrentIndex(model.index(0), QItemSelectionModel::NoUpdate);
    view.selectionModel()->select(model.index(1), QItemSelectionModel::ClearAndSelect);

    const QImage image = view.viewport()->grab().toImage();
    auto row = [&](int r) { return image.copy(view.visualRect(model.index(r))); };
    // The current item has no focus frame: it looks like a plain one.
    QCOMPARE(row(0), row(2));

    // Black text, not the palette's.
    const QImage plain = row(2);
    int darkest = 255 * 3;
    QColor text;
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
            const QColor c = plain.pixelColor(x, y);
            // Smoothed black text keeps red and green close, while red text half covering white
            // gives about 255, 128, 128, far over the margin of 40.
            QVERIFY2(!(c.red() > c.green() + 40), "text drawn in the palette's colour");
            if (c.red() + c.green() + c.blue() < darkest) {
                darkest = c.red() + c.green() + c.blue();
                text = c;
            }
        }
    }
    // The sum runs from 0 to 765; pure red alone makes 255, so only nearly black text gets under
    // 100.
    QVERIFY(darkest < 100);

    // The selected band is translucent black over the white base (QItemDelegate lays it
    // once under the whole item and once more under the text), never the palette's blue.
    const QImage selected = row(1);
    // Taken near the right edge, clear of the short text.
    const QColor band = selected.pixelColor(selected.width() - 2, selected.height() / 2);
    QVERIFY2(band.red() == band.green() && band.green() == band.blue(), qPrintable(band.name()));
    QVERIFY2(band.red() >= 100 && band.red() <= 170, qPrintable(band.name()));
}

QTEST_MAIN(TestListView)
#include "tst_listview.moc"

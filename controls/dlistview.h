#pragma once

#include <QListView>
#include <QPointer>

class QScrollBar;

// Pop-up list of a combo box: a slim translucent vertical scroll bar shown when needed, never a
// horizontal one. Optionally mirrors its scroll bar onto an external one.
class DListView : public QListView
{
    Q_OBJECT

public:
    explicit DListView(QWidget *parent = nullptr);

    // The external bar takes the inner bar's range; dragging it scrolls the list.
    void setExternalScrollBar(QScrollBar *bar);

public slots:
    void rangeChanged(int min, int max);
    void ScrollBarValueChanged(int value);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QPointer<QScrollBar> externalScrollBar;
    QScrollBar *innerScrollBar = nullptr;
};

#pragma once

#include <QSlider>

class HandHold;

// Slider of the effect parameters: one unit per wheel notch, reported like a drag, a double
// click to the preset position, and an optional scale of grey lines (ticks on both sides).
// A press it holds (the handle dragged, the groove stepping) ends when the slider loses the
// mouse, as on a release.
class DSlider : public QSlider
{
    Q_OBJECT

public:
    explicit DSlider(QWidget *parent = nullptr);

    // -1 means no limit. A value above the limit is pulled back to it.
    void setLimitValue(int limit);

    static constexpr int DoubleClickPosition = 120;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void sliderChange(SliderChange change) override;

private:
    bool aboveLimit() const { return limitValue != -1 && limitValue < value(); }
    void drawScale();
    void letGo();

    int limitValue = -1;
    HandHold *hold_;
};

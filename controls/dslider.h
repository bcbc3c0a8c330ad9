#pragma once

#include <QSlider>

// Slider of the effect parameters: one unit per wheel notch, reported like a drag, a double
// click to the preset position, and an optional scale of grey lines (ticks on both sides).
class DSlider : public QSlider
{
    Q_OBJECT

public:
    explicit DSlider(QWidget *parent = nullptr);

    // -1 means no limit. A value above the limit is pulled back to it.
    void setLimitValue(int limit);

    static constexpr int DoubleClickPosition = 120;

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void sliderChange(SliderChange change) override;

private:
    bool aboveLimit() const { return limitValue != -1 && limitValue < value(); }
    void drawScale();

    int limitValue = -1;
};

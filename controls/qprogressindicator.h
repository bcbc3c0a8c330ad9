#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

// Busy spinner: twelve capsules in a ring, fading behind the leading one, turning by 30
// degrees per frame, with a line of text in the top-left corner. The capsules and the text
// take the palette's Text colour, so a style sheet's "color" tints them.
class QProgressIndicator : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int delay READ animationDelay WRITE setAnimationDelay)
    Q_PROPERTY(bool displayedWhenStopped READ isDisplayedWhenStopped WRITE setDisplayedWhenStopped)
    Q_PROPERTY(QColor color READ color WRITE setColor)

public:
    explicit QProgressIndicator(QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return m_text; }
    bool isAnimated() const { return timerId != -1; }
    bool isDisplayedWhenStopped() const { return displayedWhenStopped; }
    int animationDelay() const { return delay; }
    const QColor &color() const { return m_color; }
    // Rotation of the leading capsule in degrees, 0..330.
    int currentAngle() const { return angle; }

    QSize sizeHint() const override { return QSize(20, 20); }
    int heightForWidth(int w) const override { return w; }

public slots:
    void startAnimation();
    void stopAnimation();
    void setAnimationDelay(int delay);
    void setDisplayedWhenStopped(bool state);
    void setColor(const QColor &color);

protected:
    void timerEvent(QTimerEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    // The ring's centre and its capsules' sizes, in whole pixels, from the widget's size.
    struct Ring
    {
        QPoint centre;
        int outer, capsuleHeight, capsuleWidth, capsuleRadius;
    };
    Ring ring() const;
    // What a frame of the animation repaints: the ring of capsules.
    QRect ringRect() const;
    void startFrameTimer();

    QString m_text;
    int angle = 0;
    int timerId = -1;
    int delay = 40;
    bool displayedWhenStopped = false;
    QColor m_color = Qt::white;
};

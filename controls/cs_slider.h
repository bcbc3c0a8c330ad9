#pragma once

#include "controls/drawnlabel.h"

#include <QLineF>
#include <QList>
#include <QPoint>
#include <QSlider>
#include <QStringList>
#include <QStyle>
#include <QVector>

class HandHold;
class QTimer;
class QStyleOptionSlider;

// The fader of every strip and editor. It handles the mouse itself: a short click steps one
// unit toward the pointer, a drag keeps the point where the handle was grabbed, and a press
// held still for 700 ms jumps to homeValue. Every user change ends in sliderMoved(); values
// set by the program only emit valueChanged().
class CS_Slider : public QSlider
{
    Q_OBJECT

public:
    explicit CS_Slider(QWidget *parent = nullptr);

    // Value whose handle has its leading edge at the given position along the slider.
    int pixelPosToValue(int pos) const;
    // Offset of the value's handle along the groove, from the groove's start.
    int valueToPixelPos(const QStyleOptionSlider &opt, int value) const;
    // The value as a dB text, by the fader law chosen by maximum() (250 or 240).
    QString valueText(int value) const;
    // True between a mouse press and its release, or until the fader lost the mouse (a box,
    // a window or a pop-up took it): then it lets go as on a release, without a step or a
    // signal. The base class never sees the press, so isSliderDown() stays false; refreshes
    // ask this before moving a fader under the hand.
    bool isHeld() const;
    // Whether the user's hand is on any slider: isHeld() for a fader, isSliderDown() otherwise.
    static bool heldByUser(const QAbstractSlider *slider);
    // Shows a value the model holds. While the hand holds the fader, the value waits and is
    // shown when the hand lets go, without a signal (the model already has it), so the knob is
    // back in step before the next nudge. A value given in answer to the fader's own move (the
    // owner's echo, a level limit) is shown at once; so is any value while nothing holds it.
    void setModelValue(int v);
    // setModelValue for a fader; another slider, which sees its own press and release, holds
    // the value back until its sliderReleased.
    static void showModelValue(QAbstractSlider *slider, int v);

private:
    QTimer *longPressTimer;
    HandHold *hold_;
    int stepDir = 0;
    QPoint pressPos;
    bool longPressed = false;
    // Inside a user change: what the owner sets now answers the fader's own move.
    bool reporting_ = false;
    // A model value that waits for the release.
    bool modelPending_ = false;
    int modelValue_ = 0;

public:
    // Drawn dB scale of a vertical fader with ticks on both sides: a line and a label per value.
    QList<int> scaleValues;
    QStringList scaleTexts;
    // The labels drawn at the present height, by index: the one at homeValue first, then the
    // others in list order, each only where it keeps clear of the groove, of those already
    // placed and of their lines. A short or narrow fader shows fewer labels rather than a
    // smudge of digits or labels struck through; every line is drawn, one without a label
    // right of the labels' column.
    QList<int> legibleScaleLabels() const;
    // Those labels where they are drawn, and every line of the scale (none unless the fader
    // is vertical with ticks on both sides).
    QVector<DrawnLabel> scaleLabels() const;
    QVector<QLineF> scaleLines() const;
    // The groove where the style draws it, over the scale.
    QRect grooveRect() const;
    // Target of a long press; -1 makes a long press auto-repeat page steps instead.
    int homeValue = 190;
    // How long a press must be held still to count as long; a press already running keeps
    // the time it started with.
    static constexpr int LongPressMs = 700;
    void setLongPressMs(int ms) { longPressMs_ = ms; }
    int longPressMs() const { return longPressMs_; }
    // True once the long press fired during the current press.
    bool isLongPressed() const { return longPressed; }
    bool showValueText = false;

private:
    int pressOffset = 0;
    int longPressMs_ = LongPressMs;

public:
    bool showZeroBar = false;

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private slots:
    void onTimerLPress();

private:
    QStyleOptionSlider styleOption() const;
    QRect subRect(const QStyleOptionSlider &opt, QStyle::SubControl sc) const;
    // Groove length minus handle length along the slider: the handle's travel.
    int span(const QStyleOptionSlider &opt) const;
    QRect handleRect() const;
    // The row of the scale line of scaleValues[i].
    int scaleLineY(const QStyleOptionSlider &opt, int i) const;
    struct ScaleLayout
    {
        QList<int> shown;
        QVector<DrawnLabel> labels;
        QVector<QLineF> lines;
    };
    ScaleLayout scaleLayout() const;
    int along(const QPoint &p) const { return orientation() == Qt::Horizontal ? p.x() : p.y(); }
    // +1 when the point lies on the maximum side of the handle's centre, -1 on the minimum
    // side, 0 on the centre.
    int sideOfHandleCentre(const QPoint &p) const;
    // True when the point lies beyond the handle's edge on the minimum side.
    bool beyondHandleTowardMinimum(const QPoint &p) const;
    void setAndReport(int v);
    // Runs a user change: the value the hand sets supersedes one the model gave meanwhile.
    template <typename F> void userChange(F change)
    {
        const bool outer = reporting_;
        reporting_ = true;
        modelPending_ = false;
        change();
        reporting_ = outer;
    }
    void showPendingModelValue();
    // The hold ends without the release: as a release that neither steps nor reports.
    void letGo();
};

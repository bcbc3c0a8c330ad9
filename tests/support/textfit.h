#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVector>

class QWidget;

// The texts a view cuts: every shown label, button, field, box, group title, tab, chart label
// and fader scale label whose text is wider or taller than the room its widget (and its style:
// a button's margins, a text it elides) gives it, one line each ("object \"text\": need in
// room"); the shown texts that run into each other; and the texts that do not stand out from
// what is behind them.
namespace textfit {

// One text a widget shows: its widest line against the columns the widget gives it, and the
// rows its glyphs take, placed as the widget draws them, against the rows it gives them.
struct Text
{
    QString what; // the widget's object name, with the tab or label it is one of
    QString text;
    int need = 0, room = 0;
    QRect ink;  // the glyphs, in the widget's coordinates
    QRect rows; // the room the text is drawn in; only its top and bottom count
};

// The texts w shows itself (none for a widget without text of its own).
QVector<Text> textsOf(const QWidget *w);
// Every cut text of root and the widgets inside it that are shown.
QStringList cutTexts(const QWidget *root);
// Every pair of shown texts inside root whose glyphs, as far as they are shown, touch or cross,
// and every drawn label a line of its widget runs through (a fader's scale lines and its groove).
QStringList overlappingTexts(const QWidget *root);

// The contrast of two colours as WCAG reckons it (1 to 21).
double contrast(const QColor &a, const QColor &b);
// A text's contrast in a picture: its ink's colour farthest from the background, the commonest
// colour of `around` outside `ink` (of `ink` itself where around holds nothing more), both in
// the picture's logical coordinates.
double textContrast(const QImage &picture, const QRect &ink, const QRect &around);
// Every shown text of root whose contrast in root's picture is below least (WCAG's 4.5:1 for
// text), one line each, with its colour and its background's.
QStringList poorContrast(QWidget *root, double least = 4.5);
// The same for the entries of a menu bar or a menu (each entry's own rectangle).
QStringList poorContrastEntries(QWidget *barOrMenu, double least = 4.5);

} // namespace textfit

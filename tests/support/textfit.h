#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// The texts a view cuts: every shown label, button, field, box, group title and tab whose text
// is wider than the room its widget gives it, one line each ("object \"text\": need in room").
namespace textfit {

// Room and need of one widget's text; need <= room when it fits. False for a widget that
// shows no text of its own.
bool measure(const QWidget *w, QString *text, int *need, int *room);
// Every cut text of root and the widgets inside it that are shown.
QStringList cutTexts(const QWidget *root);

} // namespace textfit

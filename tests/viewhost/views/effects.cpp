// The effects editor and its effect mode page in tq40-viewhost, wired as the main window
// wires them:
//   tq40-viewhost effparam [fx 0|1] [tab 0..4 | mode] [reverb=T] [mod=T] [select=N]
//   tq40-viewhost effusermode [fx 0|1] [tab=0|1] [select=N]
// reverb= and mod= choose a type in the editor's boxes once the unit's state is read, as the
// user would (the unit is sent the type); select= selects mode N on the mode page, as a click
// on its button does (nothing is sent).
#include "MAIN/changepath.h"
#include "MAIN/replydispatcher.h"
#include "SHOW/effparam.h"
#include "SHOW/effusermode.h"
#include "viewregistry.h"

#include <QComboBox>
#include <QTabWidget>

namespace {

struct Words
{
    QList<int> plain;
    QMap<QString, int> named;
};

Words parse(const QStringList &arguments)
{
    Words w;
    for (const QString &a : arguments) {
        const int eq = a.indexOf(QLatin1Char('='));
        if (eq > 0)
            w.named.insert(a.left(eq), a.mid(eq + 1).toInt());
        else if (a == QLatin1String("mode"))
            w.plain.append(-1); // the mode page, as the strip's mode button asks for it
        else
            w.plain.append(a.toInt());
    }
    return w;
}

quint16 returnWord(const Words &w)
{
    return channelWord(CH_FX, quint8(w.plain.value(0, 0) == 1 ? 1 : 0));
}

// A mode selected as a click selects it, on the tab it belongs to.
void select(EffUserMode *page, const Words &w)
{
    const int mode = w.named.value(QStringLiteral("select"), 0);
    if (mode <= 0)
        return;
    page->findChild<QTabWidget *>(QStringLiteral("tabWidget"))
        ->setCurrentIndex(EffUserMode::isUserMode(mode) ? 1 : 0);
    page->Mode(mode - 1);
}

const ViewRegistrar
    effParam("effparam", "the effects editor of FX1 or FX2 (700 x 380)",
             [](ViewHostContext &c) -> QWidget * {
                 auto *view = new EffParam;
                 view->resize(700, 380);
                 const Words w = parse(c.arguments);
                 const quint16 word = returnWord(w);
                 const int tab = qBound(-1, w.plain.value(1, 0), 4);
                 view->setChannel(word, tab);
                 QObject::connect(view, &ChannelEditor::sigDataChange, &c.changePath,
                                  &ChangePath::onMessageHandle);
                 c.dispatcher.setEffectEditorShown([view] { return view->isVisible(); });
                 QObject::connect(&c.dispatcher, &ReplyDispatcher::sigRefreshEffectEditor, view,
                                  &EffParam::refresh);
                 QObject::connect(&c.dispatcher, &ReplyDispatcher::sigRefreshOpenEditors, view,
                                  &EffParam::refresh);
                 QObject::connect(&c.changePath, &ChangePath::sigRefreshOpenEditors, view,
                                  &EffParam::refresh);
                 // Once the state is read: the types the command line asks for, chosen in the
                 // boxes.
                 auto *once = new QObject(view);
                 QObject::connect(
                     &c.dispatcher, &ReplyDispatcher::sigRefreshOpenEditors, once, [view, w, once] {
                         const struct
                         {
                             const char *key, *box;
                         } types[] = {{"reverb", "comboBox_Reverb"}, {"mod", "comboBox_Mode"}};
                         for (const auto &t : types) {
                             const QString key = QString::fromLatin1(t.key);
                             if (w.named.contains(key))
                                 view->findChild<QComboBox *>(QString::fromLatin1(t.box))
                                     ->setCurrentIndex(w.named.value(key));
                         }
                         select(view->findChild<EffUserMode *>(QStringLiteral("page_mode")), w);
                         delete once;
                     });
                 return view;
             });

const ViewRegistrar effUserMode(
    "effusermode", "the effect mode page of FX1 or FX2", [](ViewHostContext &c) -> QWidget * {
        auto *view = new EffUserMode;
        view->resize(680, 308);
        const Words w = parse(c.arguments);
        const quint16 word = returnWord(w);
        view->setChannel(word);
        QObject::connect(view, &ChannelEditor::sigDataChange, &c.changePath,
                         &ChangePath::onMessageHandle);
        auto refill = [view, word, w] {
            view->setChannel(word);
            if (w.named.contains(QStringLiteral("tab")))
                view->findChild<QTabWidget *>(QStringLiteral("tabWidget"))
                    ->setCurrentIndex(w.named.value(QStringLiteral("tab")));
            select(view, w);
        };
        QObject::connect(&c.dispatcher, &ReplyDispatcher::sigRefreshOpenEditors, view, refill);
        QObject::connect(&c.dispatcher, &ReplyDispatcher::sigRefreshEffectEditor, view, refill);
        refill();
        return view;
    });

} // namespace

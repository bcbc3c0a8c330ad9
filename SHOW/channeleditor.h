#pragma once

#include "share/alldata.h"
#include "share/messagectl.h"

#include <QWidget>

class QAbstractSlider;
class QLabel;
class QToolButton;

// What every channel editor shares: the channel it is bound to (a channel word: low byte the
// kind, high byte the index; 0 until the first setChannel), the title rule, the switch button,
// the one message per user change, and the guard that keeps filling from code apart from user
// changes.
//
// A subclass offers its own public setChannel (with its own extra argument, if any) that calls
// bindChannel, and fills its widgets in fill(). Editors that have a refresh make it public with
// `using ChannelEditor::refresh;` (the copy dialogs have none).
class ChannelEditor : public QWidget
{
    Q_OBJECT

public:
    // How an editor is titled. Texts are looked up in the editor's translation context.
    struct TitleRule
    {
        const char *context;  // translation context (the editor's class name)
        const char *prefix;   // "均衡器  " and so on, blanks included
        const char *digital0; // whole title of digital input 0, or nullptr for the general rule
        const char *digital1; // whole title of digital input 1
        bool mainUnnumbered;  // the main output is titled prefix + name, without a number
        bool translatePrefix; // false for the effects editor
    };

    // The editors on this frame, one row each of the title and switch tables.
    enum class Editor
    {
        Peq,
        LHPass,
        Comp,
        Send,
        Gate,
        DynamicBass,
        Copy,
        CopyOut,
        EffParam,
    };
    // The on/off switch of an editor: the record field it toggles and the message it sends.
    struct SwitchRule
    {
        quint8 ChData::*field;
        qint16 message;
        qint32 value;
    };
    // The title rule of an editor (static storage, safe to keep a reference to).
    static const TitleRule &titleRule(Editor editor);
    // The switch of an editor, or nullptr for the editors without one.
    static const SwitchRule *switchRule(Editor editor);

    explicit ChannelEditor(const TitleRule &rule, QWidget *parent = nullptr);

    quint16 channelWord() const { return channel; }
    quint8 channelType() const { return quint8(channel & 0xFF); }
    quint8 channelIndex() const { return quint8(channel >> 8); }
    int flatChannel() const { return flat; }
    bool hasChannel() const { return channelType() != 0; }

    // The title the rule gives a channel word; pure, so tests can check every row.
    static QString titleFor(const TitleRule &rule, quint16 word);

signals:
    void sigDataChange(MessageCtl message);

protected:
    // Common steps of setChannel: refused (nothing changes, false) when the word names no
    // channel record; else stores word and argument, derives the flat channel, sets the title
    // and calls fill() under the filling guard.
    bool bindChannel(quint16 word, int argument = 0);
    // Binds the stored channel again; nothing before the first setChannel.
    void refresh();
    // Back to "no channel": the kind byte becomes 0, refresh does nothing until the next
    // setChannel.
    void clearChannel() { channel = quint16(channel & 0xFF00); }
    int editorArgument() const { return argument; }

    // Fills every widget from the bound record. Runs with filling() true.
    virtual void fill() = 0;

    void setTitle();
    // The bound record; only valid once hasChannel().
    ChData &record() const { return AllData::AllChData[flat]; }

    void sendDataChange(qint16 type, quint8 chType, quint8 index, qint32 value);
    // The editor's own channel as sender.
    void sendDataChange(qint16 type, qint32 value);

    // Switch button: a field that is not 0 shows on.
    static void showSwitch(QToolButton *button, quint8 field);
    // A click: toggles the field (not 0 -> 0, 0 -> 127) and shows it. Returns the new state.
    static bool toggleField(QToolButton *button, quint8 &field);
    // toggleField, then the message. Always sends, in both directions; nothing before the
    // first setChannel, which has no record to write.
    void toggleSwitch(QToolButton *button, quint8 &field, qint16 type, qint32 value);
    // The same by an editor's switch row, on the bound record.
    void showSwitch(QToolButton *button, const SwitchRule &rule) const;
    bool toggleField(QToolButton *button, const SwitchRule &rule);
    void toggleSwitch(QToolButton *button, const SwitchRule &rule);

    // A slider and its value label bound to one byte of the record; a user move sends the
    // row's message.
    struct ValueRow
    {
        QAbstractSlider *slider;
        QLabel *label;
        size_t offset;            // byte of ChData
        QString (*text)(int raw); // the label's value text, before the suffix
        const char *suffix;       // "ms", "dB", "：1"
        qint16 type;              // message of a move; its value is the sub-code of the field
    };
    quint8 &recordByte(size_t offset) const;
    // Label and slider from the record; the label shows the byte even where the slider's
    // narrower range stops.
    void fillRow(const ValueRow &row);
    // Sets a slider from the model without a signal; one the user holds shows it once let go.
    static void showSliderValue(QAbstractSlider *slider, int value);
    // A user move to v: label, then the field; false (nothing done) before the first
    // setChannel. The caller sends (sendRow) once it has done its own step.
    bool takeRow(const ValueRow &row, int v);
    // The move's message: the sub-code whose row in the command catalogue carries the field.
    void sendRow(const ValueRow &row);

    bool filling() const { return fillingDepth > 0; }

    // Marks the editor as filling for its lifetime; nests.
    class FillGuard
    {
    public:
        explicit FillGuard(ChannelEditor *e) : editor(e) { ++editor->fillingDepth; }
        ~FillGuard() { --editor->fillingDepth; }
        FillGuard(const FillGuard &) = delete;
        FillGuard &operator=(const FillGuard &) = delete;

    private:
        ChannelEditor *editor;
    };

private:
    const TitleRule &rule;
    quint16 channel = 0;
    int flat = 0;
    int argument = 0;
    int fillingDepth = 0;
};

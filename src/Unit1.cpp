/*
 * Describes the main window as constant tables and runs the handshake animation on it. The
 * constructor hands the tables to loadForm, and the bindTo functions in the rows fill the form's
 * pointers to its components. Start lights the first pictures and enables Timer1; from there each
 * tick handler recolours some pictures, disables its own timer and enables the next, Timer2 and
 * Timer3 alternating until Stop. Colours change by showing and hiding stacked pictures through
 * Select, so the visible pictures and the enabled timers are the state of the exchange.
 */
#include "Unit1.h"

#include "pictures/Pictures.h"
#include "platform/layout/FormLoader.h"

#include <type_traits>

// Null until main passes it to createForm; the handlers below work on their own object and don't
// read it.
TForm1 *Form1 = nullptr;

namespace {

// Each pointer to member makes its own plain function, so a table row can hold one without knowing
// the component's type. Kind is deduced from the member: for &F::main_black, a TImage *, it is
// TImage.
template <auto Reference> void bindTo(TForm &form, QObject *component) {
    // The downcast holds because the table is loaded only from TForm1's constructor, with *this as
    // the form.
    auto &form1 = static_cast<TForm1 &>(form);
    using Kind = std::remove_pointer_t<std::remove_reference_t<decltype(form1.*Reference)>>;
    // This cast is unchecked: a label row bound to a TImage * member would still compile, so the
    // row's kind must match the member's type.
    form1.*Reference = static_cast<Kind *>(component);
}

// Gives every handler the one signature the tables store, turning the form back into a TForm1 and
// passing the sender on.
template <auto Handler> void call(TForm &form, QObject *sender) {
    (static_cast<TForm1 &>(form).*Handler)(sender);
}

// Fixes the colour at compile time, which leaves a function without parameters for the row;
// nothing is drawn until that function is called.
template <QImage (*Draw)(QRgb), QRgb Colour> QImage drawn() {
    return Draw(Colour);
}

// "MS Sans Serif" where the machine has it. Otherwise DejaVu: Sans at 11 px has the window font's
// 13-pixel cell (ascent 10, descent 3), so nothing is rescaled at 96 dpi; Sans Condensed Bold at
// 14 and 20 px has the 16- and 24-pixel cells of the two label fonts.
constexpr TFont windowFont{"MS Sans Serif", 11, false, "DejaVu Sans", 11};
constexpr TFont smallLabelFont{"MS Sans Serif", 13, true, "DejaVu Sans Condensed", 14};
constexpr TFont largeLabelFont{"MS Sans Serif", 21, true, "DejaVu Sans Condensed", 20};

using F = TForm1;
// Parent of the rows placed straight on the form; rows inside a panel name that panel instead.
constexpr const char *window = "";

// What a screen reader says of each picture: what it shows, and the colour it is drawn in; of each
// block, the words on it.
// clang-format off
const ComponentWords form1Words[] = {
    {"main_black",   "Системная шина",          "чёрный"},
    {"main_green",   "Системная шина",          "зелёный"},
    {"arow_black_r", "Линия управления от PC4", "чёрный"},
    {"arow_green_r", "Линия управления от PC4", "зелёный"},
    {"arow_red_r",   "Линия управления от PC4", "красный"},
    {"arow_black_l", "Линия готовности к PC0",  "чёрный"},
    {"arow_green_l", "Линия готовности к PC0",  "зелёный"},
    {"black_circle", "Состояние устройства",    "чёрный"},
    {"green_circle", "Состояние устройства",    "зелёный"},
    {"red_circle",   "Состояние устройства",    "красный"},
    {"Panel1",       "CPU",                     ""},
    {"Panel2",       "PPI I8255",               ""},
    {"Panel3",       "OBJ",                     ""},
    {"Top panel",    "Скорость обмена",         ""},
};
// What the news of the exchange calls each place, by its first picture, in the order of the
// handshake; and its sentences, which tell whether the exchange runs and with which period, and,
// at a period long enough to say it, each change of the scene.
const PlaceWords form1Places[] = {
    {"arow_black_l", "Готовность"},
    {"main_black",   "Шина"},
    {"arow_black_r", "Управление"},
    {"black_circle", "Устройство"},
};
// clang-format on

const FormSettings form1Settings{
    .caption = "Form1",
    .outerFrame = {192, 107, 744, 405},
    .colour = QColor(192, 192, 192),
    .font = &windowFont,
    .pixelsPerInch = 96,
    .textHeight = 13,
    .onCreate = call<&F::FormCreate>,
    .words = form1Words,
    .status = {.running = "Обмен идёт, период %1 мс",
               .stopped = "Обмен остановлен",
               .stalled = "Обмен стоит: при периоде 0 мс фаза не сменяется",
               .change = "%1: %2",
               .also = " и ",
               .between = ". ",
               .periodTimer = "Timer2",
               .places = form1Places},
};

// One row per component, in creation order; a panel's components follow it, indented.
// clang-format off
const Component form1Components[] = {
    image("main_black",   window, {120, 72, 153, 265}, drawn<pictures::bus, pictures::black>,            bindTo<&F::main_black>),
    image("main_green",   window, {120, 72, 153, 265}, drawn<pictures::bus, pictures::green>,            bindTo<&F::main_green>),
    image("arow_black_r", window, {440, 168, 129, 9},  drawn<pictures::controlArrow, pictures::black>,   bindTo<&F::arow_black_r>),
    image("arow_green_r", window, {440, 168, 129, 9},  drawn<pictures::controlArrow, pictures::green>,   bindTo<&F::arow_green_r>),
    image("arow_red_r",   window, {440, 168, 129, 9},  drawn<pictures::controlArrow, pictures::red>,     bindTo<&F::arow_red_r>),
    image("arow_black_l", window, {440, 264, 129, 9},  drawn<pictures::readinessArrow, pictures::black>, bindTo<&F::arow_black_l>),
    image("arow_green_l", window, {440, 264, 129, 9},  drawn<pictures::readinessArrow, pictures::green>, bindTo<&F::arow_green_l>),
    label("Label13", window, {456, 144, 104, 16}, "\"Управление\"", smallLabelFont, bindTo<&F::Label13>),
    label("Label14", window, {456, 240, 98, 16},  "\"Готовность\"", smallLabelFont, bindTo<&F::Label14>),
    panel("Panel1", "Panel1", window, {16, 72, 105, 265}, 0, bindTo<&F::Panel1>),
        label("Label1", "Panel1", {32, 112, 42, 24}, "CPU", largeLabelFont, bindTo<&F::Label1>),
    panel("Panel2", "Panel2", window, {272, 72, 169, 265}, 1, bindTo<&F::Panel2>),
        label("Label2",  "Panel2", {64, 24, 32, 24},   "PPI",   largeLabelFont, bindTo<&F::Label2>),
        label("Label4",  "Panel2", {56, 56, 50, 24},   "I8255", largeLabelFont, bindTo<&F::Label4>),
        label("Label5",  "Panel2", {8, 16, 12, 16},    "D",     smallLabelFont, bindTo<&F::Label5>),
        label("Label6",  "Panel2", {8, 56, 26, 16},    "WR",    smallLabelFont, bindTo<&F::Label6>),
        label("Label7",  "Panel2", {8, 80, 23, 16},    "RD",    smallLabelFont, bindTo<&F::Label7>),
        label("Label8",  "Panel2", {8, 128, 19, 16},   "A1",    smallLabelFont, bindTo<&F::Label8>),
        label("Label9",  "Panel2", {8, 152, 19, 16},   "A0",    smallLabelFont, bindTo<&F::Label9>),
        label("Label10", "Panel2", {8, 208, 21, 16},   "CS",    smallLabelFont, bindTo<&F::Label10>),
        label("Label11", "Panel2", {120, 88, 39, 16},  "PC(4)", smallLabelFont, bindTo<&F::Label11>),
        label("Label12", "Panel2", {120, 192, 39, 16}, "PC(0)", smallLabelFont, bindTo<&F::Label12>),
    panel("Panel3", "Panel3", window, {568, 72, 145, 265}, 2, bindTo<&F::Panel3>),
        label("Label3",       "Panel3", {56, 24, 40, 24}, "OBJ", largeLabelFont,         bindTo<&F::Label3>),
        image("black_circle", "Panel3", {40, 88, 65, 57}, drawn<pictures::disc, pictures::black>, bindTo<&F::black_circle>),
        image("green_circle", "Panel3", {40, 88, 65, 57}, drawn<pictures::disc, pictures::green>, bindTo<&F::green_circle>),
        image("red_circle",   "Panel3", {40, 88, 65, 57}, drawn<pictures::disc, pictures::red>,   bindTo<&F::red_circle>),
        button("Button1", "Panel3", {24, 200, 41, 41}, "Start", 0, bindTo<&F::Button1>, call<&F::Button1Click>),
        button("Button2", "Panel3", {80, 200, 41, 41}, "Stop",  1, bindTo<&F::Button2>, call<&F::Button2Click>),
    panel("", "Top panel", window, {16, 16, 697, 33}, 3, nullptr),
        label("Label15", "Top panel", {296, 8, 278, 16}, "Скорость обмена данных с объектом ", smallLabelFont, bindTo<&F::Label15>, "SpinEdit1"),
        spinEdit("SpinEdit1", "Top panel", {592, 8, 57, 22}, {.increment = 10, .minValue = 0, .maxValue = 0, .value = 400}, 0,
                 bindTo<&F::SpinEdit1>, call<&F::SpinEdit1Change>),
    timer("Timer1", {.enabled = false, .interval = 400}, bindTo<&F::Timer1>, call<&F::Timer1Timer>),
    timer("Timer2", {.enabled = false, .interval = 400}, bindTo<&F::Timer2>, call<&F::Timer2Timer>),
    timer("Timer3", {.enabled = false, .interval = 400}, bindTo<&F::Timer3>, call<&F::Timer3Timer>),
};
// clang-format on

} // namespace

// The order is black, green, red. All three have the same type, so swapped entries would compile
// and show the wrong colour. A group with a null third entry must not be asked for red.
const TForm1::IndicatorGroup TForm1::BusGroup{&F::main_black, &F::main_green, nullptr};
const TForm1::IndicatorGroup TForm1::ControlLineGroup{&F::arow_black_r, &F::arow_green_r,
                                                      &F::arow_red_r};
const TForm1::IndicatorGroup TForm1::ReadinessLineGroup{&F::arow_black_l, &F::arow_green_l,
                                                        nullptr};
const TForm1::IndicatorGroup TForm1::ObjectIndicatorGroup{&F::black_circle, &F::green_circle,
                                                          &F::red_circle};

// The component pointers have no initial value of their own, so a handler may run only after the
// rows it relies on have been bound.
TForm1::TForm1() {
    loadForm(*this, form1Settings, form1Components);
}

// The result depends on the arguments alone, not on what was visible before, so handlers may call
// this in any state and repeat it. Select(BusGroup, Colour::Green) shows main_green, then hides
// main_black, and passes over the null red entry both times. A colour the group lacks would match
// nothing in the first loop and leave the whole place empty after the second.
void TForm1::Select(const IndicatorGroup &group, Colour colour) {
    // Pairs each member with its colour. An entry may be null, so both loops test it before
    // applying it to this.
    const std::pair<TImage * TForm1::*, Colour> members[] = {
        {group.black, Colour::Black}, {group.green, Colour::Green}, {group.red, Colour::Red}};
    // The member of that colour is shown before the others are hidden, so the group always has
    // one shown and its place is repainted once.
    for (const auto &[member, memberColour] : members)
        if (member && memberColour == colour)
            (this->*member)->setVisible(true);
    for (const auto &[member, memberColour] : members)
        if (member && memberColour != colour)
            (this->*member)->setVisible(false);
}

// Resets the pictures only. A timer still enabled would colour them again at its next tick, so a
// caller ending the exchange has to disable the timers as well.
void TForm1::RestoreIdle() {
    Select(ReadinessLineGroup, Colour::Black);
    Select(ControlLineGroup, Colour::Black);
    Select(BusGroup, Colour::Black);
    Select(ObjectIndicatorGroup, Colour::Black);
}

// The table puts the pictures of a group on the same rectangle; this leaves just the black one of
// each showing before the first Start.
void TForm1::FormCreate(QObject *) {
    RestoreIdle();
}

// Answers the click at once with the device and readiness line in green, while the bus waits for
// Timer1.
void TForm1::Button1Click(QObject *) {
    Select(ObjectIndicatorGroup, Colour::Green);
    Select(ReadinessLineGroup, Colour::Green);
    // This delay stays at the table's 400 ms, because the spin box sets only the other two timers.
    Timer1->setEnabled(true);
}

// Runs once per start delay. The bus turns green here and stays so through the alternating phases,
// until RestoreIdle.
void TForm1::Timer1Timer(QObject *) {
    Select(BusGroup, Colour::Green);
    Timer1->setEnabled(false);
    Timer2->setEnabled(true);
}

// The green phase. In the first round the device is already green from Start, so only the control
// line changes; in later rounds both come back from red.
void TForm1::Timer2Timer(QObject *) {
    Select(ControlLineGroup, Colour::Green);
    Select(ObjectIndicatorGroup, Colour::Green);
    Timer2->setEnabled(false);
    Timer3->setEnabled(true);
}

// The red phase, which hands back to Timer2 and so closes the loop. With every interval at 400 ms
// and Start at 0, the bus turns green at 400, the control line green at 800, red at 1200 and green
// again at 1600: a full cycle takes two intervals.
void TForm1::Timer3Timer(QObject *) {
    Select(ControlLineGroup, Colour::Red);
    Select(ObjectIndicatorGroup, Colour::Red);
    Timer3->setEnabled(false);
    Timer2->setEnabled(true);
}

// Stop can come in any phase, so all three timers are disabled without asking which one is
// waiting, and the pictures are reset last.
void TForm1::Button2Click(QObject *) {
    // Stop also ends a start delay still running, so nothing turns green after it.
    Timer1->setEnabled(false);
    Timer2->setEnabled(false);
    Timer3->setEnabled(false);
    RestoreIdle();
}

// Both phases get the same length, so one value sets the whole rhythm. The status settings name
// Timer2 as the period timer, and keeping Timer3 equal makes that period true of both phases. The
// box starts at 400, matching the intervals in the table.
void TForm1::SpinEdit1Change(QObject *) {
    Timer2->setInterval(static_cast<quint32>(SpinEdit1->value()));
    Timer3->setInterval(static_cast<quint32>(SpinEdit1->value()));
}

#pragma once

#include "platform/controls/TButton.h"
#include "platform/controls/TForm.h"
#include "platform/controls/TImage.h"
#include "platform/controls/TLabel.h"
#include "platform/controls/TPanel.h"
#include "platform/spinedit/TSpinEdit.h"
#include "platform/timers/TTimer.h"

// The main window: the processor, chip and device blocks, the bus and handshake pictures, the
// Start and Stop buttons, the exchange-period spin box and the three timers of the exchange.
// Its whole state is in its components; the handlers keep no variables of their own.
class TForm1 : public TForm {
    Q_OBJECT
public:
    TForm1();

    // Set by the layout as it creates each component, through the member each row names.
    TPanel *Panel1;
    TPanel *Panel2;
    TPanel *Panel3;
    TLabel *Label1;
    TLabel *Label2;
    TLabel *Label3;
    TLabel *Label4;
    TLabel *Label5;
    TLabel *Label6;
    TLabel *Label7;
    TLabel *Label8;
    TLabel *Label9;
    TLabel *Label10;
    TLabel *Label11;
    TLabel *Label12;
    TImage *main_black;
    TImage *main_green;
    TImage *arow_black_r;
    TImage *arow_green_r;
    TImage *arow_red_r;
    TImage *arow_black_l;
    TImage *arow_green_l;
    TLabel *Label13;
    TLabel *Label14;
    TButton *Button1;
    TButton *Button2;
    TImage *black_circle;
    TImage *green_circle;
    TImage *red_circle;
    TLabel *Label15;
    TSpinEdit *SpinEdit1;
    TTimer *Timer1;
    TTimer *Timer2;
    TTimer *Timer3;

    void FormCreate(QObject *Sender);
    void Button1Click(QObject *Sender);
    void Timer1Timer(QObject *Sender);
    void Timer2Timer(QObject *Sender);
    void Timer3Timer(QObject *Sender);
    void Button2Click(QObject *Sender);
    void SpinEdit1Change(QObject *Sender);

    // An indicator group: pictures of one design stacked at one place, differing in colour only.
    struct IndicatorGroup {
        TImage *TForm1::*black;
        TImage *TForm1::*green;
        TImage *TForm1::*red; // null where the group has no red member
    };
    static const IndicatorGroup BusGroup, ControlLineGroup, ReadinessLineGroup,
        ObjectIndicatorGroup;
    enum class Colour { Black, Green, Red };

    // Shows the group's member of that colour and hides the others.
    void Select(const IndicatorGroup &group, Colour colour);
    void RestoreIdle();
};

extern TForm1 *Form1;

#include "frmprogress.h"

#include "languagetext.h"
#include "windowlook.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace {
constexpr double FrameWidth = 4215; // Shape1, twips
}

FrmProgress::FrmProgress(QWidget *parent)
    : QWidget(parent,
              Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("FrmProgress"));
    setWindowTitle(QStringLiteral("Please Wait..."));
    setFixedSizeTwips(this, 4425, 1530);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(tahomaFont(8.25));
    Label1->setTextFormat(Qt::PlainText);

    Shape1 = new QFrame(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setFrameShape(QFrame::Box);
    Shape1->setLineWidth(1);

    Shape2 = new QFrame(this);
    Shape2->setObjectName(QStringLiteral("Shape2"));
    QPalette barPalette = Shape2->palette();
    barPalette.setColor(QPalette::Window, QColor(128, 255, 128));
    Shape2->setPalette(barPalette);
    Shape2->setAutoFillBackground(true);

    Label2 = new QLabel(QStringLiteral("0%"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    QFont numberFont(QStringLiteral("Arial"));
    numberFont.setPointSizeF(12);
    numberFont.setBold(true);
    Label2->setFont(numberFont);
    Label2->setAlignment(Qt::AlignCenter);

    CmdCancel = kitButton(this, QStringLiteral("CmdCancel"), QStringLiteral("Cancel"));
    connect(CmdCancel, &QPushButton::clicked, this, [] { ProgressCancelled = true; });

    applyFormBackColor(this);
    ProgressCancelled = false;
    ApplyLanguage(this, QStringLiteral("FrmProgress"));

    placeTwips(Label1, 120, 120, 4185, 375);
    placeTwips(Shape1, 120, 480, FrameWidth, 495);
    placeBar();
    placeTwips(Label2, 1320, 600, 1815, 255);
    placeTwips(CmdCancel, 3000, 1080, 1335, 375);
    Label2->raise();
    centreOnScreen(this);
}

void FrmProgress::setPValue(int value)
{
    m_value = value;
    if (value >= 0 && value <= 100) {
        m_barWidth = (FrameWidth - 30) * value / 100.0;
        Label2->setText(QString::number(value));
    } else {
        m_barWidth = FrameWidth - 30;
    }
    placeBar();
    if (isVisible())
        activateWindow();
}

void FrmProgress::placeBar()
{
    placeTwips(Shape2, 135, 495, m_barWidth, 465);
}

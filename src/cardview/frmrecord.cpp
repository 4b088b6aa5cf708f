#include "frmrecord.h"

#include "core/languagetext.h"
#include "core/windowlook.h"
#include "platform/widgets/prompt.h"

#include <QAudioInput>
#include <QHBoxLayout>
#include <QLabel>
#include <QMediaCaptureSession>
#include <QMediaFormat>
#include <QMediaRecorder>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

FrmRecord::FrmRecord(const QString &outputPath, QWidget *parent) : QDialog(parent), m_path(outputPath)
{
    setObjectName(QStringLiteral("FrmRecord"));
    setWindowTitle(QStringLiteral("Record Audio"));
    applyFormBackColor(this);

    LblStatus = new QLabel(QStringLiteral("Press Record and speak; Stop ends the recording."), this);
    LblStatus->setObjectName(QStringLiteral("LblStatus"));
    LblStatus->setWordWrap(true);
    CmdRecord = kitButton(this, QStringLiteral("CmdRecord"), QStringLiteral("&Record"));
    CmdStop = kitButton(this, QStringLiteral("CmdStop"), QStringLiteral("&Stop"));
    CmdStop->setEnabled(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(CmdRecord);
    buttons->addWidget(CmdStop);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(LblStatus);
    layout->addLayout(buttons);

    connect(CmdRecord, &QPushButton::clicked, this, &FrmRecord::startRecording);
    connect(CmdStop, &QPushButton::clicked, this, &FrmRecord::stopRecording);

    m_session = new QMediaCaptureSession(this);
    m_input = new QAudioInput(this);
    m_recorder = new QMediaRecorder(this);
    m_session->setAudioInput(m_input);
    m_session->setRecorder(m_recorder);
    QMediaFormat format(QMediaFormat::MP3);
    format.setAudioCodec(QMediaFormat::AudioCodec::MP3);
    m_recorder->setMediaFormat(format);
    m_recorder->setOutputLocation(QUrl::fromLocalFile(m_path));
    connect(m_recorder, &QMediaRecorder::errorOccurred, this,
            [this](QMediaRecorder::Error, const QString &text) {
                LblStatus->setText(text);
                CmdRecord->setEnabled(true);
                CmdStop->setEnabled(false);
            });
    connect(m_recorder, &QMediaRecorder::recorderStateChanged, this, [this](QMediaRecorder::RecorderState s) {
        // The file is complete once the recorder has stopped.
        if (s == QMediaRecorder::StoppedState && !CmdStop->isEnabled() && !CmdRecord->isEnabled())
            accept();
    });

    ApplyLanguage(this, QStringLiteral("FrmRecord"));
}

FrmRecord::~FrmRecord() = default;

void FrmRecord::startRecording()
{
    CmdRecord->setEnabled(false);
    CmdStop->setEnabled(true);
    m_recorder->record();
}

void FrmRecord::stopRecording()
{
    CmdStop->setEnabled(false);
    if (m_recorder->recorderState() == QMediaRecorder::StoppedState) {
        accept();
        return;
    }
    m_recorder->stop();
}

void FrmRecord::recordModal(QWidget *parent, const QString &outputPath)
{
    QVariant answer;
    if (Prompt::intercept({Prompt::Modal, QStringLiteral("FrmRecord"), QString(), 0, outputPath}, &answer))
        return;
    FrmRecord window(outputPath, parent);
    window.exec();
}

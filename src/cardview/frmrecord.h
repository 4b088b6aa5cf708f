#pragma once

#include <QDialog>

class QAudioInput;
class QLabel;
class QMediaCaptureSession;
class QMediaRecorder;
class QPushButton;

// The recorder: records from the default microphone into an MP3 file until the user stops, then
// closes. The card view's recording commands open it modal and take the file it leaves.
class FrmRecord : public QDialog
{
    Q_OBJECT
public:
    explicit FrmRecord(const QString &outputPath, QWidget *parent = nullptr);
    ~FrmRecord() override;

    // Opens the recorder modal for outputPath. A test answers it (a Modal question named
    // "FrmRecord", the path as its extra) by writing the file itself.
    static void recordModal(QWidget *parent, const QString &outputPath);

    QPushButton *CmdRecord = nullptr;
    QPushButton *CmdStop = nullptr;
    QLabel *LblStatus = nullptr;

private:
    void startRecording();
    void stopRecording();

    QString m_path;
    QMediaCaptureSession *m_session = nullptr;
    QAudioInput *m_input = nullptr;
    QMediaRecorder *m_recorder = nullptr;
};

#pragma once

#include <QWidget>
#include <array>

class QPushButton;

// The box bar: all cards of the set as one bar cut into coloured segments, box 10 first and box 0
// last, then the disabled cards, each as wide as its share of the set. It is empty until the
// first counts arrive.
class Diagram : public QWidget
{
    Q_OBJECT
public:
    explicit Diagram(QWidget *parent = nullptr);

    // "all", "disabled" or a box 0..10 (compared in lower case); any other name is ignored.
    // Does not redraw.
    void setvalues(const QString &name, int value);
    // Lays the segments out from the stored values.
    void Update();

    std::array<int, 11> BoxCount{};
    int DisabledCount = 0;
    int AllCount = 0;

    QWidget *Picture6 = nullptr;
    std::array<QPushButton *, 11> CmdBox{};
    QPushButton *CmdDisabled = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void placeSegment(QPushButton *segment, qint64 left, qint64 count);
};

#pragma once

#include <QWidget>

// The hidden link window: the dictionary program reaches this program by its title, "Morvik
// Quendal 2". It is never shown; it lives from start-up until the program ends.
class FrmMorvikDictionary : public QWidget
{
    Q_OBJECT
public:
    explicit FrmMorvikDictionary(QWidget *parent = nullptr);
    ~FrmMorvikDictionary() override;

    // The start-up step: makes the one link window of the run and lets it receive messages.
    static FrmMorvikDictionary *showLinkWindow();
    static FrmMorvikDictionary *instance();

    // Receives link messages, except in a development run.
    void load();
};

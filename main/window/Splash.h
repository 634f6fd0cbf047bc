#pragma once
// TSplashForm: the borderless window that fades in while the program creates
// its windows; one 325 x 400 picture fills it.

#include "platform/forms/Forms.h"

#include <QImage>

class TSplashForm : public TForm {
    Q_OBJECT
public:
    explicit TSplashForm(QWidget* parent = nullptr);
    ~TSplashForm() override;
    // The picture it shows.
    static QImage Picture();

protected:
    void paintEvent(QPaintEvent* event) override;
};

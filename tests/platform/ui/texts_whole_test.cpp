// The measure picture tests use: a text cut off by its control is found, one with room is not.
#include "tests/support/ui/texts_whole.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Places a label, a button and a check box with the same text at widths 60 and 400, and a group
// box at 60, all 30 high. It expects NTest::ClippedTexts to list only the 60-wide ones, as "class:
// text", in the order they were placed.
TEST(TextsWhole, FindsTheControlsThatCutTheirText)
{
    QWidget window;
    const QString text = "Objektliste an Zentrale senden";
    auto place = [&](QWidget* w, int y, int width) {
        w->setGeometry(0, y, width, 30);
        return w;
    };
    place(new QLabel(text, &window), 0, 60);
    place(new QLabel(text, &window), 40, 400);
    place(new QPushButton(text, &window), 80, 60);
    place(new QPushButton("&" + text, &window), 120, 400);
    place(new QCheckBox(text, &window), 160, 60);
    place(new QCheckBox(text, &window), 200, 400);
    place(new QGroupBox(text, &window), 240, 60);
    // At width 10 this label would cut its text, but it is hidden, and the expected list leaves it
    // out.
    auto* hidden = place(new QLabel(text, &window), 280, 10);
    hidden->hide();
    window.resize(420, 320);
    window.show();
    EXPECT_EQ(NTest::ClippedTexts(&window),
              (std::vector<std::string>{"QLabel: " + text.toStdString(), "QPushButton: " + text.toStdString(),
                                        "QCheckBox: " + text.toStdString(), "QGroupBox: " + text.toStdString()}));
}

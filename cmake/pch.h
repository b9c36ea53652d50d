// SPDX-License-Identifier: GPL-3.0-or-later
// Headers that nearly every translation unit of the program includes: compiled once and
// shared by all targets, which cuts the build time of this Qt code roughly in half.
#pragma once
#include <QApplication>
#include <QByteArray>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

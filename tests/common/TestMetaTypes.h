#pragma once

// Value types that QtTest tables of several tests carry. Declared once here: the tests of one
// label share an executable and may compile in one batch, where a second declaration of the same
// type is an error.

#include <QByteArray>
#include <QMetaType>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

Q_DECLARE_METATYPE(nlohmann::ordered_json)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<QByteArray>)
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(std::optional<bool>)

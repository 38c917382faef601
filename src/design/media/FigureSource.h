#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class PictureSource;

// What a figure needs from the layers above the design, which knows no network: the check
// a media link must pass before anything is fetched, the source that fetches what passes, and
// whether the desktop asks for reduced motion.
struct FigureSource
{
    // The link to load, or nothing when it may not be loaded. None given: nothing may.
    std::function<std::optional<QUrl>(const std::optional<QString> &)> check;
    // Null: no picture can be had, and every accepted figure shows its placeholder.
    PictureSource *pictures = nullptr;
    bool reduceMotion = false;

    std::optional<QUrl> accepted(const std::optional<QString> &link) const
    {
        return check ? check(link) : std::nullopt;
    }
};

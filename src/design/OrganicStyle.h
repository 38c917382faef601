#pragma once

#include <QProxyStyle>

// The application's widget style: Fusion, with the standard icons the window shows from the
// start (the menu bar's overflow arrow) drawn from the application's own symbols. Fusion's own
// are picture files, and reading the first of those makes Qt load every picture-format plugin
// it has (TIFF, WebP, MNG, …) to ask whether one of them reads it better, at start-up.
class OrganicStyle : public QProxyStyle
{
    Q_OBJECT

public:
    OrganicStyle();

    QIcon standardIcon(StandardPixmap icon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;
};

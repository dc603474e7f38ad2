#include "ui/LayerTransition.h"

#include "ui/TransitionOverlay.h"

namespace ui {

QPixmap LayerTransition::picture(QWidget* layer) {
    if (!TransitionOverlay::wanted(true, layer))
        return {};
    return layer->grab();
}

void LayerTransition::addToLayer(QWidget* layer, const QPixmap& before) const {
    if (before.isNull() || !TransitionOverlay::wanted(true, layer) || !layer->parentWidget())
        return;
    TransitionOverlay::settleLayouts();
    TransitionOverlay::Kind kind = TransitionOverlay::Kind::SlideUp;
    if (type == QLatin1String(kPush))
        kind = subtype == QLatin1String(kFromLeft) ? TransitionOverlay::Kind::PushBack
                                                   : TransitionOverlay::Kind::PushForward;
    auto* overlay = new TransitionOverlay(kind, before, layer->grab(), layer->parentWidget());
    overlay->setGeometry(layer->geometry());
    overlay->show();
    overlay->raise();
    overlay->start();
}

} // namespace ui

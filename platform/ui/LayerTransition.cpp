/*
 * Grabs a layer's look before a change. After the change, it covers the layer with a
 * LayerTransitionView that animates from that picture to a fresh grab. TransitionOverlay::wanted
 * gates both steps.
 */
#include "ui/LayerTransition.h"

#include "ui/LayerTransitionView.h"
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
    // A change during a running one starts from the picture shown now.
    for (auto* running :
         layer->parentWidget()->findChildren<LayerTransitionView*>(Qt::FindDirectChildrenOnly))
        if (running->geometry() == layer->geometry())
            delete running;
    // The view is a sibling raised over the layer with the same geometry. It covers the real
    // widgets while they already show the new state.
    auto* view = new LayerTransitionView(*this, before, layer->grab(), layer->parentWidget());
    view->setGeometry(layer->geometry());
    view->show();
    view->raise();
}

} // namespace ui

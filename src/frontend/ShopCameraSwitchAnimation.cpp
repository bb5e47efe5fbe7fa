/*
 * Registers the component and its StartAnimation method, whose body is empty.
 */
#include "frontend/ShopCameraSwitchAnimation.h"

#include "platform/engine/ComponentRegistry.h"

BS_COMPONENT(ShopCameraSwitchAnimation, [](bs::TypeBuilder<ShopCameraSwitchAnimation>& t) {
    t.Method("StartAnimation", &ShopCameraSwitchAnimation::StartAnimation);
});

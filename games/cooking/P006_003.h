#pragma once

#include "core/flow/PBase.h"
#include "framework/nodes/KXRefList.h"
#include "framework/nodes/KXSprite.h"

// The third cookie step (number 16): the child decorates the six baked cookies on a dish.
class P006_003 : public PBase {
public:
    // The six cookies baked in the shaping step, in outline order; that step empties the list
    // when it starts and fills it when the baking starts. Lives for the process.
    static KXRefList<KXSprite> s_VecCookie;

protected:
    P006_003() = default;
};

/*
 * Registers the component with the shared disaster fields and adds none.
 */
#include "disasters/DTornado.h"

BS_COMPONENT(DTornado, [](bs::TypeBuilder<DTornado>& t) { DisasterBehaviour::DescribeFields(t); });

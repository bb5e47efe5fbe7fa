/*
 * Registers the component with the shared disaster fields and adds none.
 */
#include "disasters/DMeteor.h"

BS_COMPONENT(DMeteor, [](bs::TypeBuilder<DMeteor>& t) { DisasterBehaviour::DescribeFields(t); });

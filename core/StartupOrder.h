#ifndef VARNEX_CORE_STARTUPORDER_H
#define VARNEX_CORE_STARTUPORDER_H

// Program-wide registries and the parameter-type tree are defined with this attribute: they are
// then built before every ordinary static object of any translation unit and destroyed after all
// of them, so an object created or destroyed during static initialisation or at exit always finds
// its registries and types.
#define VARNEX_REGISTRY_STARTUP [[gnu::init_priority(101)]]

#endif

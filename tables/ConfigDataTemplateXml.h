#pragma once

#include "tables/ConfigDataTemplate.h"

// The variant of the table template for tables whose rows T::InitData() reads from an XML file
// at run time. It has the same statics and lookups; no row type uses both templates, so sharing
// the statics of ConfigDataTemplate<T> is safe.
template <class T> class ConfigDataTemplateXml : public ConfigDataTemplate<T> {
public:
    ConfigDataTemplateXml() = delete;
};

#pragma once
// A JSON Schema (draft 2020-12) of every kind of content file, generated from
// the type registry: scenes with their objects and components, templates,
// data assets of each registered type, the catalogue. An editor pointed at it
// completes and checks fields as the loader reads them; `lantern check` keeps
// what a schema cannot say (references that resolve, files that exist,
// pictures that decode, the game's rules for names).
//
// The document's root accepts any content file; "#/$defs/scene",
// "#/$defs/template", "#/$defs/asset" and "#/$defs/catalog" each accept one
// kind.
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace lantern {

nlohmann::ordered_json content_schema();

// A data asset kind that a higher library reads itself, not through the type
// registry (the language tables): its "type" name and the schema of its file
// as JSON text, which must parse. Registered at static initialisation.
void add_asset_schema(std::string type, std::string schema_json);

}  // namespace lantern

#include "model/AgentRecords.h"

JSONValue AgentArtifact::decodeContent(const Json *value)
{
    // Content is required as a key, yet a JSON null is a content like any other.
    if (!value)
        coding::fail(": missing required key");
    return coding::ValueCoder<JSONValue>::decode(*value);
}

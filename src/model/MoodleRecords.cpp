#include "model/MoodleRecords.h"

bool MoodleConnection::decodeConnected(const Json *value, const MoodleConnection &soFar)
{
    if (value && !value->is_null())
        return coding::ValueCoder<bool>::decode(*value);
    // Letter case counts: "Connected" is some other state.
    return soFar.status == QLatin1String("connected");
}

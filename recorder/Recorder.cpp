#include "recorder/Recorder.h"
#include "recorder/ProtocolWriter.h"
int vantrel::runRecorder(const RecordOptions&)
{
    ProtocolWriter::shared().error("recording is not available yet");
    return ExitStatus::captureError;
}

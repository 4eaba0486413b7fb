#pragma once
// What a CameraFrame holds, for the media layer's own files only.
#include "Platform/Media/CameraSource.h"
#include "Platform/Media/FFmpegSupport.h"

namespace vantrel {

struct CameraFrame::Impl {
    ffmpeg::FramePtr frame;  // YUV420P
};

}  // namespace vantrel

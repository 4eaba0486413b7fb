/*
 * Fills the empty members of a set of editor services with ones that do the real work, and leaves
 * those already given as they are.
 */
#include "Editor/Services/ApplicationServices.h"

#include "Cloud/CloudAIEdit.h"
#include "Cloud/VantrelAccount.h"
#include "Editor/Services/AIEditorService.h"
#include "Editor/Services/SignedInAccount.h"
#include "Editor/Services/SpeechAdapters.h"

namespace vantrel {

EditorServices applicationServices(EditorServices given, VantrelAccount& account) {
    if (!given.wordTimings) given.wordTimings = std::make_shared<RecognizedWordTimings>();
    if (!given.captioner) given.captioner = std::make_shared<RecognizedCaptioner>();
    // This service and SignedInAccount are built on the same account, which must outlive the
    // latter because it keeps only a reference.
    if (!given.aiEditor) given.aiEditor = std::make_shared<AIEditorService>(std::make_shared<CloudAIEdit>(account));
    if (!given.account) given.account = std::make_shared<SignedInAccount>(account);
    return given;
}

EditorServices applicationServices(EditorServices given) {
    return applicationServices(std::move(given), VantrelAccount::shared());
}

}  // namespace vantrel

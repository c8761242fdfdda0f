// The tween: copies of the earlier of two tagged figures, one per frame
// after its start, each interpolated a step further toward the later one.
// The two tags are program-wide and hold the ids their scene gives its
// figures, never the figures themselves: a figure that leaves the list
// (deleted, undone away, grouped, its project closed) takes its id with it,
// and its tag, still set, names no figure from then on, while a copy that
// an undo puts in a figure's place keeps the figure's id and its tag.
#pragma once

class CGraph;
class CSceneManager;

// index 0 tags the tween's start figure, 1 its end figure; any other index
// changes nothing. Tagging a figure clears the other tag when it names the
// same figure; null clears the tag. A figure that is not in the scene's
// list sets the tag to name no figure.
void SetTweenFigure(CSceneManager& scene, const CGraph* figure, int index);
bool IsTweenFigure(const CGraph* figure, int index);
// The tag at index is set, whether or not its figure is still in the scene.
bool HasTweenFigure(int index);
// Either tag set, whether or not its figure is still in the scene.
bool HasTweenTag();
void ClearTweenTags();
// The scene's project closes: tags that name its figures stay set and name
// no figure from now on.
void ForgetTweenFigures(const CSceneManager& scene);
// Both tags name figures of the scene's list.
bool CanCreateTween(const CSceneManager& scene);

enum class TweenResult {
    Created,
    NeedTwoFigures, // fewer than two tagged figures in the scene
    SameStartFrame, // both start at the same frame
};

// Makes count one-frame copies of the earlier tagged figure E after its
// start, copy k at E.start + k + 1 interpolated at t = (k + 1) / (count + 1)
// toward the later one, on top of the z-order; grows the project to hold
// them and clears both tags. Nothing changes unless Created. The copies
// and the frames added for them are one undo step.
TweenResult CreateTweenObjects(CSceneManager& scene, int count);

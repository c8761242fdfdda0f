// The tween: copies of the earlier of two tagged figures, one per frame
// after its start, each interpolated a step further toward the later one.
// The two tags are program-wide weak references to figures of a scene's
// list. A tagged figure that leaves the list (deleted, replaced, grouped, its
// project closed) leaves its tag set but naming no figure: the memory of a
// deleted figure may hold the next figure made, in this scene or another,
// which must not show the tag nor be tweened in its place.
#pragma once

class CGraph;
class CSceneManager;

// index 0 tags the tween's start figure, 1 its end figure. Tagging a figure
// clears the other tag when it names the same figure; null clears the tag.
void SetTweenFigure(const CGraph* figure, int index);
bool IsTweenFigure(const CGraph* figure, int index);
// The tag at index is set, whether or not its figure is still in the scene.
bool HasTweenFigure(int index);
// Either tag set, whether or not its figure is still in the scene.
bool HasTweenTag();
void ClearTweenTags();
// The scene calls this as the figure leaves its list: a tag that names it
// stays set and names no figure from now on.
void ForgetTweenFigure(const CGraph* figure);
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

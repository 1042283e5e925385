// Undeformed terrain pages, drawn only into the stencil buffer to mark where the ground changed.
#version 130

uniform sampler2D DepthTex;

out vec2 postCoord;

void main()
{
    vec2 posts = vec2(textureSize(DepthTex, 0));
    postCoord = (gl_MultiTexCoord0.xy * max(posts - 1.0, vec2(0.0)) + 0.5) / max(posts, vec2(1.0));
    gl_Position = ftransform();
}

// Undeformed terrain pages: only fragments whose change mark reaches changedThreshold are kept, so the
// stencil value marks where the loaded terrain must give way to the deformed page.
#version 130

uniform sampler2D DepthTex;
uniform float changedThreshold;

in vec2 postCoord;

void main()
{
    float mark = texture2D(DepthTex, postCoord).r;
    if (mark < changedThreshold)
        discard;
    gl_FragColor = vec4(mark, mark, mark, 1.0);
}

// Deformed terrain pages. The page's height field carries texture coordinates 0 to 1 over the page; the
// per-post textures (change marks, loose soil, depth) hold one texel per post, so a vertex samples the
// centre of its post's texel.
#version 130

uniform sampler2D DepthTex;

out vec2 postCoord;
out vec2 groundCoord;
out vec3 eyeNormal;
out vec3 eyePosition;
out vec4 shadowCoord;

void main()
{
    vec2 posts = vec2(textureSize(DepthTex, 0));
    postCoord = (gl_MultiTexCoord0.xy * max(posts - 1.0, vec2(0.0)) + 0.5) / max(posts, vec2(1.0));
    // Page-local metres; the page transform only translates, so neighbouring pages tile seamlessly
    // wherever the page breadth is a whole number of metres.
    groundCoord = gl_Vertex.xy;
    vec4 eye = gl_ModelViewMatrix * gl_Vertex;
    eyePosition = eye.xyz;
    eyeNormal = normalize(gl_NormalMatrix * gl_Normal);
    // The shadow map's coordinates follow the eye-linear planes of unit 7, where the terrain puts it.
    shadowCoord = vec4(dot(eye, gl_EyePlaneS[7]), dot(eye, gl_EyePlaneT[7]), dot(eye, gl_EyePlaneR[7]),
                       dot(eye, gl_EyePlaneQ[7]));
    gl_Position = ftransform();
}

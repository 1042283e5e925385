#version 130
#extension GL_ARB_compatibility : enable
uniform sampler2D BaseTexture0;
uniform sampler2D BaseTexture1;
smooth in vec4 lightingColor;
vec4 calculateLightColor(vec4 inputColor)
{
   return lightingColor;
}
uniform float fogDensity;

vec4 fog(vec4 color){
    const float LOG2 = 1.442695;
    vec4 fogColor = gl_LightSource[0].diffuse * vec4(1.0, 1.0, 1.0, 0.0);
    float z = gl_FragCoord.z / gl_FragCoord.w;
    float fogFactor = exp2(-fogDensity * fogDensity * z * z * LOG2);
    fogFactor = clamp(fogFactor, 0.0, 1.0);
    return mix(fogColor, color, fogFactor);
}
void main(void)
{
vec4 color = vec4(1,1,1,1);
color *=  texture2D( BaseTexture0, gl_TexCoord[0].xy );
color *=  texture2D( BaseTexture1, gl_TexCoord[1].xy );
color *= calculateLightColor(vec4(1,1,1,1));
color = fog(color);gl_FragColor = color;}
